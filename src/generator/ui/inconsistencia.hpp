// "Verificar Inconsistências": the checker's window. The checks run on a
// worker thread; each module analysed adds its status row.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <map>
#include <memory>

#include "common/ui/dialog_user_interface.hpp"
#include "common/ui/wait_window.hpp"
#include "database/data_module.hpp"
#include "generator/inconsistency_check.hpp"

namespace quirana {

// Hands the checker's events, made on the worker thread, to the window's
// thread as queued signals.
class QueuedCheckObserver : public QObject, public generator::CheckObserver {
  Q_OBJECT
 public:
  using QObject::QObject;
  void moduleStarted(const generator::CheckerModule& module) override;
  void checkStarted(std::string_view name, size_t index, size_t count) override;
  void moduleEnded(const generator::ModuleVerdict& verdict) override;

 signals:
  void moduleBegan(const QString& row);
  void checkBegan(const QString& name, int index, int count);
  void moduleFinished(const QString& row, bool errors);
};

class TFrmInconsistencia : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmInconsistencia(TDM& dm, QWidget* parent = nullptr);
  ~TFrmInconsistencia() override;

  bool running() const { return thread_ != nullptr; }
  // The box of a module of the checker's table, by its code ("PLA").
  QCheckBox* moduleBox(const std::string& code) const;

  // Controls, named as on the form.
  QComboBox* cbent;
  QComboBox* CbMes;
  QTreeWidget* Lista;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QPushButton* BtnSair;
  QLabel* LblAndamento;
  QProgressBar* PbAndamento;

 signals:
  // The entity list is filled.
  void ready();
  // A run ended (also cancelled or failed), its last message closed.
  void finished();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void firstShow();
  void startRun();
  void runFinished();
  void setRunning(bool running);
  void addStatusRow(const QString& row, bool errors);

  TDM& dm_;
  DialogUserInterface ui_;
  QueuedCheckObserver observer_;
  WaitWindowIndicator wait_;
  std::map<std::string, QCheckBox*> boxes_;
  QWidget* choices_ = nullptr;
  bool shown_ = false;
  bool closeRequested_ = false;
  std::unique_ptr<generator::InconsistencyCheck> check_;
  QThread* thread_ = nullptr;
};

}  // namespace quirana
