// The daily generator window: entity, days, folder and package type, the
// files to write by module, the run on a worker thread with one status row
// per module, and the queries on the "SQL" page.
#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "common/ui/dialog_user_interface.hpp"
#include "database/data_module.hpp"
#include "generator/monthly_run.hpp"
#include "generator/ui/gera_arquivos.hpp"

namespace quirana {

class TFrmEmpenhosWeb : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmEmpenhosWeb(TDM& dm, QWidget* parent = nullptr);
  ~TFrmEmpenhosWeb() override;

  bool running() const { return thread_ != nullptr; }
  // The item of the tree at this index (0 to 25).
  QTreeWidgetItem* treeItem(int index) const { return items_.at(static_cast<size_t>(index)); }
  std::vector<std::string> tickedFiles() const;

  // Controls, named as on the form.
  QTabWidget* PgcGerador;
  QComboBox* cbent;
  QDateEdit* INI;
  QDateEdit* FIM;
  QLineEdit* EdPasta;
  QPushButton* BtnPasta;
  QComboBox* CbTipo;
  QTreeWidget* CkXML;
  QListWidget* Lista;
  QPlainTextEdit* Memo;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

 signals:
  // The opening steps after the first show are done.
  void ready();
  // A run ended.
  void finished();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void firstShow();
  void chooseFolder();
  void startRun();
  void runFinished();
  void setRunning(bool running);
  void moduleRow(const QString& module, qulonglong inconsistencies);

  TDM& dm_;
  DialogUserInterface ui_;
  QueuedRunObserver observer_;
  std::vector<QTreeWidgetItem*> items_;
  QWidget* choices_ = nullptr;
  bool shown_ = false;
  std::unique_ptr<generator::MonthlyRun> run_;
  QThread* thread_ = nullptr;
};

}  // namespace quirana
