// The monthly generator window: choices, file selection, the run on a
// worker thread with its result list, and opening a produced file.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTreeWidget>
#include <QWidget>

#include <memory>

#include "database/data_module.hpp"
#include "common/ui/dialog_user_interface.hpp"
#include "common/ui/wait_window.hpp"
#include "generator/monthly_run.hpp"
#include "generator/run_observer.hpp"
#include "generator/selection.hpp"

namespace quirana {

// Hands a run's events, made on the worker thread, to the window's thread
// as queued signals.
class QueuedRunObserver : public QObject, public generator::RunObserver {
  Q_OBJECT
 public:
  using QObject::QObject;

  void moduleStarted(const std::string& module) override;
  void fileAdded(const generator::FileRow& row) override;
  void fileProgress(size_t done, size_t total) override;
  void fileClosed(const generator::FileRow& row) override;
  void sqlMemo(const std::string& text) override;
  void moduleEnded(const std::string& module, size_t inconsistencies) override;

 signals:
  void moduleBegan(const QString& module);
  void rowAdded(const QString& ARQ, const QString& module, int picture, const QString& status);
  void rowProgress(int percent);
  void rowClosed(const QString& ARQ, int picture, qulonglong lines, const QString& date, const QString& size);
  void sqlAdded(const QString& text);
  void moduleFinished(const QString& module, qulonglong inconsistencies);

 private:
  int lastPercent_ = -1;
};

// Cancels a run whose window goes away and waits for its thread; the run
// still shows its messages through this thread, so events keep flowing.
void stopRunAndWait(generator::MonthlyRun& run, QThread& thread);

class TFrmGeraArquivos : public QWidget {
  Q_OBJECT
 public:
  // The writers come from whoever opens the window: the generator knows only
  // their table, not the modules that fill it.
  TFrmGeraArquivos(TDM& dm, const generator::WriterTable& writers, QWidget* parent = nullptr);
  ~TFrmGeraArquivos() override;

  bool running() const { return thread_ != nullptr; }
  const generator::Selection& selection() const { return selection_; }
  // The file node of the tree with this name.
  QTreeWidgetItem* fileNode(const QString& name) const;

  // Controls, named as on the form.
  QTabWidget* PgcGerador;
  QPlainTextEdit* MemoSQL;
  QLineEdit* EdPasta;
  QPushButton* BtnPasta;
  QCheckBox* CkPastaAutomatica;
  QComboBox* CbEntidade;
  QComboBox* CbMes;
  QComboBox* CbTipoPacote;
  QPushButton* BtnLicitacoes;
  QCheckBox* CkAbertura;
  QCheckBox* CkTodos;
  QCheckBox* CkEncerramento;
  QTreeWidget* CkArquivos;
  QTableWidget* ILst;
  QPushButton* BtnGerar;
  QPushButton* BtnCancelar;

 signals:
  // A run started or ended: the main window's command bar follows.
  void runningChanged(bool running);
  // The start steps after the first show are done.
  void ready();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void firstShow();
  void updateFolder();
  void chooseFolder();
  void applyTodos();
  void applyAbertura();
  void applyEncerramento();
  void packageTypeChanged();
  void syncTree();
  void treeChanged(QTreeWidgetItem* item, int column);
  std::string currentEntity() const;
  void startRun();
  void cancelOrClose();
  void runFinished();
  void setRunning(bool running);
  void openProducedFile(int row);
  void addRow(const QString& ARQ, const QString& module, int picture, const QString& status);
  void progressRow(int percent);
  void closeRow(const QString& ARQ, int picture, qulonglong lines, const QString& date, const QString& size);

  TDM& dm_;
  const generator::WriterTable& writers_;
  DialogUserInterface ui_;
  QueuedRunObserver observer_;
  WaitWindowIndicator wait_;  // the ledger steps before their files
  generator::Selection selection_;
  std::string Mexer_;
  QWidget* selectionPanel_ = nullptr;
  bool shown_ = false;
  bool syncing_ = false;
  bool clearedForRun_ = false;
  bool closeRequested_ = false;
  std::unique_ptr<generator::MonthlyRun> run_;
  QThread* thread_ = nullptr;
};

}  // namespace quirana
