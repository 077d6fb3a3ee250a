// The main window: command bar with the module groups, the central column
// where child windows open, the exit button and the status bar.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

#include <map>

#include "database/data_module.hpp"
#include "common/ui/dialog_user_interface.hpp"
#include "common/ui/wait_window.hpp"
#include "validation/error_log.hpp"

namespace quirana {

class CommandGroupBar;
class MarqueeLabel;

class TFrmPrincipalRORUV : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFrmPrincipalRORUV(QWidget* parent = nullptr);
  ~TFrmPrincipalRORUV() override;

  // The data module is created after the window, as the start-up order has it.
  void setDataModule(TDM* dm);

  // A command button of the "SIM-AM" bar by its name (e.g. "SmGeraArquivos").
  QToolButton* command(const QString& name) const;
  // Caption of a group header ("Gerador - SIMAM", ...) and whether it shows.
  bool groupVisible(const QString& caption) const;
  QString openGroup() const;

  // Replaces the active child window with `child`, maximised in the central
  // column; the window takes ownership.
  void openChild(QWidget* child);
  QWidget* activeChild() const { return child_; }

  // Controls that could start a second run.
  void setCommandBarEnabled(bool enabled);

  QMenu* logMenu() const { return PopLog; }
  int sidePanelWidth() const;

 signals:
  void firstShowDone();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildCommandBar();
  void buildStatusBar();
  void firstShow();
  void exitClicked();
  void showModuleLog(int item);
  void openGeraArquivos();
  void openAtualizaViewliq();
  void openEmpenhosWeb();
  void openTrava();
  void openInconsistencia();
  void openSeqGerencia();
  void openCaminhoNotas();
  // The register windows on the maintenance and pick-dialog frames, by command name.
  void openRegister(const QString& name);
  void childGone(QObject* gone);

  TDM* dm_ = nullptr;
  DialogUserInterface ui_;
  WaitWindowIndicator wait_;
  ErrorLog CdsLogErros_;
  bool shown_ = false;
  bool closeAfterRun_ = false;
  QString lastPackageFolder_;  // folder of the last package generated in this session

  CommandGroupBar* barSimAm_ = nullptr;
  QStackedWidget* commandPages_ = nullptr;
  std::map<QString, QToolButton*> commands_;
  QMenu* PopLog = nullptr;
  QWidget* leftPanel_ = nullptr;
  QWidget* rightPanel_ = nullptr;
  QStackedWidget* centre_ = nullptr;
  QWidget* centralArea_ = nullptr;
  QWidget* childHost_ = nullptr;
  QPointer<QWidget> child_;
  QToolButton* SbSair = nullptr;

  MarqueeLabel* maker_ = nullptr;
  QLabel* clock_ = nullptr;
  QLabel* year_ = nullptr;
  QLabel* client_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* layout_ = nullptr;
};

}  // namespace quirana
