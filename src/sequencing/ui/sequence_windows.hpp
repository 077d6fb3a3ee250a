// The sequence windows: the chronological update, the lock and its release.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

#include "database/data_module.hpp"
#include "common/ui/dialog_user_interface.hpp"
#include "common/ui/wait_window.hpp"
#include "sequencing/sequence_lock.hpp"
#include "sequencing/sequence_run.hpp"

namespace quirana {

// "ATUALIZAR SEQUÊNCIAS POR ORDEM CRONOLÓGICA (SIM-AM)"; the run goes on a
// worker thread and the controls that could start another stay disabled.
class TFrmAtualizaViewliq : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmAtualizaViewliq(TDM& dm, QWidget* parent = nullptr);
  ~TFrmAtualizaViewliq() override;

  bool running() const { return thread_ != nullptr; }

  QTabWidget* PgcSequencias;
  QComboBox* CbEntidade;
  QComboBox* CbMes;
  QCheckBox* CkTodos;
  std::map<std::string, QCheckBox*> CkTipos;  // by kind id; a shared caption shares its box
  QLabel* LblTrava;
  QPushButton* BtnExecutar;
  QPushButton* BtnSair;
  QPushButton* BtnAjuda;
  QPlainTextEdit* MemoSQL;

 signals:
  void runFinished(int result);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void firstShow();
  void startRun();
  void finishRun();

  TDM& dm_;
  DialogUserInterface ui_;
  WaitWindowIndicator wait_;
  std::unique_ptr<sequencing::SequenceRun> run_;
  QThread* thread_ = nullptr;
  sequencing::SequenceResult result_ = sequencing::SequenceResult::NotStarted;
  bool shown_ = false;
};

// The release window: the challenge, a masked upper-case key and today.
class TFrmSenhaTrava : public QDialog {
  Q_OBJECT
 public:
  TFrmSenhaTrava(int challenge, QWidget* parent = nullptr);

  // The key typed with "Liberar"; nullopt after "Cancelar".
  static std::optional<std::string> ask(int challenge, QWidget* parent);

  QLabel* LblId;
  QLineEdit* EdChave;
  QLabel* LblData;
  QPushButton* BtnLiberar;
  QPushButton* BtnCancelar;
};

// "Trava Atualização de Sequências": moves the lock month.
class TFrmTrava : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmTrava(TDM& dm, QWidget* parent = nullptr);

  QComboBox* CbMes;
  QPushButton* BtnConfirmar;
  QPushButton* BtnFechar;

  // Asks for the release key; the release window by default.
  sequencing::ReleaseKeyPrompt prompt;

  void confirm();

 private:
  void refresh();
  TDM& dm_;
  DialogUserInterface ui_;
};

}  // namespace quirana
