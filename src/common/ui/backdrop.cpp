/*
 * Shows a dialog over a dimmed backdrop. FormBackShowModal takes the first free slot in gLevels
 * and runs a TFrmFundo's modal loop; once shown, the backdrop runs the target's own loop nested
 * inside its own and closes with the target's result.
 */
#include "common/ui/backdrop.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>

namespace quirana {
namespace {

// Slot i holds the backdrop open at level i + 1 while its FormBackShowModal call runs; null marks
// a free slot.
std::array<TFrmFundo*, kBackdropLevels> gLevels{};

QRect workArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect available = screen->availableGeometry();
  // Falls back to the whole screen when the available geometry is invalid or empty.
  return available.isValid() && !available.isEmpty() ? available : screen->geometry();
}

}  // namespace

TFrmFundo::TFrmFundo(QDialog* target, int level)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), target_(target) {
  setObjectName(level == 1 ? QStringLiteral("FrmFundo") : QStringLiteral("FrmFundo%1").arg(level));
  setWindowOpacity(0.78);
  setAutoFillBackground(true);
  QPalette shade = palette();
  shade.setColor(QPalette::Window, QColor(Qt::darkGray));
  setPalette(shade);
  setGeometry(workArea());
}

void TFrmFundo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The flag keeps a hidden and reshown backdrop from starting its target a second time.
  if (started_) return;
  started_ = true;
  QTimer::singleShot(100, this, &TFrmFundo::showTarget);
}

void TFrmFundo::showTarget() {
  targetResult_ = target_ ? target_->exec() : 0;
  // A zero result (the target was rejected) closes the backdrop as well.
  done(targetResult_);
}

int FormBackShowModal(QDialog* target) {
  if (!target) return 0;
  const auto free = std::find(gLevels.begin(), gLevels.end(), nullptr);
  if (free == gLevels.end()) return 0;
  TFrmFundo backdrop(target, static_cast<int>(free - gLevels.begin()) + 1);
  *free = &backdrop;
  backdrop.exec();
  *free = nullptr;
  return backdrop.targetResult();
}

}  // namespace quirana
