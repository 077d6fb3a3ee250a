// The wait window shown during long database steps, and its engine handle.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include "common/wait_indicator.hpp"

namespace quirana {

// Borderless, always on top, slightly transparent, centred on the screen.
// While it is shown the mouse cursor is the wait cursor.
class TFrmAguarde : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmAguarde(QWidget* parent = nullptr);
  ~TFrmAguarde() override;

  QLabel* lblTitulo;  // title line, "  Aguarde..." until set
  QLabel* LblAviso;   // notice line
  QProgressBar* progresso;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void restoreCursor();
  bool cursorOverridden_ = false;
};

// Drives one TFrmAguarde at a time for the engine. Lives on the user-interface
// thread; calls from a worker thread are queued to it in order.
class WaitWindowIndicator : public QObject, public WaitIndicator {
  Q_OBJECT
 public:
  explicit WaitWindowIndicator(QObject* parent = nullptr);
  ~WaitWindowIndicator() override;

  void open(const std::string& title, const std::string& notice, int steps) override;
  void advance() override;
  void close() override;

  // The open window, or null.
  TFrmAguarde* window() const { return window_; }

 private:
  template <typename F>
  void onUiThread(F&& work);
  QPointer<TFrmAguarde> window_;
};

}  // namespace quirana
