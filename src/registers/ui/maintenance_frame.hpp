// The maintenance-window frame: heading, filter bar, grid, the panel of boxes
// bound to the current row and the buttons, with the browse and edit states'
// enabling rules. A register window declares its columns, settings, boxes
// and custom parts on it; the rules and the saving live in the engine.
#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "common/ui/dialog_user_interface.hpp"
#include "registers/maintenance.hpp"
#include "registers/ui/register_grid.hpp"

namespace quirana {

enum class FrameKind {
  Form,  // browse and edit states: Inserir/Alterar/Excluir, then Confirmar/Cancelar
  Grid   // typed in the grid at once: Salvar and Cancelar always on
};

// The buttons a window shows; an empty caption leaves the button out.
struct FrameButtons {
  QString insert = QStringLiteral("&Inserir");
  QString alter = QStringLiteral("&Alterar");
  QString remove = QStringLiteral("&Excluir");
  QString confirm = QStringLiteral("&Confirmar");
  QString cancel = QStringLiteral("Cancela&r");
  QString close = QStringLiteral("Fechar");
};

class MaintenanceFrame : public QWidget {
  Q_OBJECT
 public:
  MaintenanceFrame(TDM& dm, std::vector<registers::Column> columns, const std::string& table,
                   registers::Settings settings, const QString& heading, FrameKind kind, FrameButtons buttons = {},
                   QWidget* parent = nullptr);

  registers::RecordSet& rows() { return rows_; }
  registers::Maintenance& engine() { return *engine_; }
  UserInterface& ui() { return ui_; }

  QLabel* heading;
  QHBoxLayout* filterBar;  // empty until a window adds its search boxes
  RegisterGrid* grid;
  QWidget* panel;  // the bound boxes; hidden while it has none
  QHBoxLayout* buttonRow;
  QPushButton* BtnInserir = nullptr;
  QPushButton* BtnAlterar = nullptr;
  QPushButton* BtnExcluir = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnFechar = nullptr;

  // A box bound to a column of the current row, placed in the panel at
  // (row, column) with its label; Enter and Down move on, Up back.
  void bind(QLineEdit* box, const std::string& column, const QString& label, int row, int col, int span = 1);
  // A list whose items store a value and show a text.
  void bind(QComboBox* box, const std::string& column, const std::vector<std::pair<QString, QString>>& items,
            const QString& label, int row, int col, int span = 1);
  // A search box of the filter bar with its label; answers the box.
  template <typename Box>
  Box* addFilter(const char* name, const QString& label, Box* box) {
    box->setObjectName(QString::fromLatin1(name));
    filterBar->addWidget(new QLabel(label));
    filterBar->addWidget(box);
    return box;
  }
  // A box that the state rules leave alone (always disabled, or handled by the window).
  void keepOutOfStates(QWidget* w);
  // A button of the window's own: enabled in browse only and placed before
  // the confirm, or always enabled and placed last.
  QPushButton* addButton(const QString& caption, bool browseOnly);

  // Closes the register window: the frame itself, or the window that holds
  // it (setWindowToClose), never the main window that hosts a child.
  void closeWindow();
  void setWindowToClose(QWidget* w) { windowToClose_ = w; }

  // Reads the rows and shows the browse state (or the grid ready for typing).
  void open();
  // The grid shows the rows again, keeping the current row where it can.
  void refresh();
  void applyFilter(registers::Filter filter);
  // "Marcar/Desmarcar Todos (Enviato TCE)": after the question, every row
  // shown gets 'S' or 'N' in the flag column, pending until saved.
  void markAll(const std::string& column, bool ticked);
  // The row being edited, or the current one.
  std::optional<size_t> row() const;

  // Called after every change of state with true for edit; the window's
  // exceptions to the rules go here.
  std::function<void(bool edit)> onState;
  // Called when the current row changes.
  std::function<void()> onRowChanged;

  void doInsert();
  void doAlter();
  void doConfirm();
  void doCancel();
  void doRemove();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding {
    QWidget* box;
    std::string column;
    std::vector<std::pair<QString, QString>> items;  // lists only
  };
  void place(QWidget* box, const QString& label, int row, int col, int span);
  void loadBoxes();
  bool storeBoxes();
  void applyState();

  TDM& dm_;
  registers::RecordSet rows_;
  DialogUserInterface ui_;
  std::unique_ptr<registers::Maintenance> engine_;
  RecordSetModel* model_;
  FrameKind kind_;
  QGridLayout* panelLayout_;
  std::vector<Binding> bindings_;
  std::vector<QWidget*> kept_;
  std::vector<QPushButton*> browseButtons_;
  QWidget* windowToClose_ = this;
};

}  // namespace quirana
