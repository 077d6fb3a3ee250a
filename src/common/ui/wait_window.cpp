/*
 * Provides the wait window and a handle that drives it from any thread. TFrmAguarde lays out its
 * title, notice and progress bar inside a framed box, and holds the wait cursor from being shown
 * until it is hidden or destroyed. WaitWindowIndicator replaces, advances and deletes one such
 * window, running each step on its own thread. Steps from a worker are queued without waiting, so
 * they run later in the order posted.
 */
#include "common/ui/wait_window.hpp"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace quirana {

TFrmAguarde::TFrmAguarde(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lblTitulo(new QLabel(QStringLiteral("  Aguarde..."))),
      LblAviso(new QLabel),
      progresso(new QProgressBar) {
  setObjectName(QStringLiteral("FrmAguarde"));
  setWindowTitle(QStringLiteral("Aguarde...."));
  setWindowOpacity(0.9);
  lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
  LblAviso->setObjectName(QStringLiteral("LblAviso"));
  progresso->setObjectName(QStringLiteral("progresso"));

  QFont titleFont = lblTitulo->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
  lblTitulo->setFont(titleFont);
  LblAviso->setWordWrap(true);
  progresso->setRange(0, 100);
  progresso->setValue(0);
  progresso->setTextVisible(false);

  // Without a frame of its own the window needs a visible edge.
  auto* frame = new QFrame;
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Raised);
  frame->setLineWidth(2);
  auto* inner = new QVBoxLayout(frame);
  inner->setContentsMargins(16, 12, 16, 14);
  inner->setSpacing(8);
  inner->addWidget(lblTitulo);
  inner->addWidget(LblAviso);
  inner->addWidget(progresso);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  setFixedSize(460, 120);
}

// A window deleted while still shown gives the cursor back here.
TFrmAguarde::~TFrmAguarde() { restoreCursor(); }

void TFrmAguarde::showEvent(QShowEvent* event) {
  // Centres on the whole screen's geometry, the window's own screen first, else the primary one.
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  // Qt stacks override cursors, so the flag keeps one set paired with one restore even when the
  // window is shown again.
  if (!cursorOverridden_) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    cursorOverridden_ = true;
  }
  QWidget::showEvent(event);
}

void TFrmAguarde::hideEvent(QHideEvent* event) {
  restoreCursor();
  QWidget::hideEvent(event);
}

void TFrmAguarde::restoreCursor() {
  if (cursorOverridden_) {
    QGuiApplication::restoreOverrideCursor();
    cursorOverridden_ = false;
  }
}

WaitWindowIndicator::WaitWindowIndicator(QObject* parent) : QObject(parent) {}

// A window still open when the handle goes is deleted with it.
WaitWindowIndicator::~WaitWindowIndicator() { delete window_; }

template <typename F>
void WaitWindowIndicator::onUiThread(F&& work) {
  if (QThread::currentThread() == thread())
    work();
  else
    QMetaObject::invokeMethod(this, std::forward<F>(work), Qt::QueuedConnection);
}

void WaitWindowIndicator::open(const std::string& title, const std::string& notice, int steps) {
  // The texts become QString copies at once, since the caller's strings may be gone when a queued
  // call runs.
  onUiThread([this, title = QString::fromStdString(title), notice = QString::fromStdString(notice), steps] {
    // A window left by an earlier open is replaced; deleting a null QPointer does nothing.
    delete window_;
    window_ = new TFrmAguarde;
    window_->lblTitulo->setText(title);
    window_->LblAviso->setText(notice);
    // The bar's maximum is the step count, so each advance fills one step.
    window_->progresso->setRange(0, steps);
    window_->progresso->setValue(0);
    window_->show();
    // repaint draws the window at once instead of waiting for the event loop.
    window_->repaint();
  });
}

void WaitWindowIndicator::advance() {
  onUiThread([this] {
    if (window_) window_->progresso->setValue(window_->progresso->value() + 1);
  });
}

void WaitWindowIndicator::close() {
  onUiThread([this] {
    // The QPointer turns null when the window is destroyed, so later advance calls do nothing.
    delete window_;
  });
}

}  // namespace quirana
