// Shows a window modally above a dimmed copy of the desktop's work area.
#pragma once

#include <QDialog>
#include <QPointer>

namespace quirana {

// One backdrop (the five nesting levels are named FrmFundo, FrmFundo2 ...
// FrmFundo5): borderless, dark grey at about 78 % opacity, covering the work
// area. 100 ms after it is shown it shows its target modally and ends its own
// modal loop with the target's result.
class TFrmFundo : public QDialog {
  Q_OBJECT
 public:
  TFrmFundo(QDialog* target, int level);

  int targetResult() const { return targetResult_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showTarget();
  QPointer<QDialog> target_;
  int targetResult_ = 0;
  bool started_ = false;
};

// The number of backdrops that can be open at once.
inline constexpr int kBackdropLevels = 5;

// Shows `target` modally over the first free backdrop and answers its result
// (QDialog::exec's: Accepted, Rejected or the code given to done()); answers 0
// without showing anything when all five backdrops are in use or the target
// is null. The caller keeps ownership of the target.
int FormBackShowModal(QDialog* target);

}  // namespace quirana
