// The shared wait window as the engine drives it during a long database step
// or a period check: two lines of text and a bar advanced once per row.
#pragma once

#include <string>
#include <utility>

namespace quirana {

class WaitIndicator {
 public:
  virtual ~WaitIndicator() = default;
  // Creates and shows the window with its title line, its notice line and a
  // bar of `steps` steps, none done yet.
  virtual void open(const std::string& title, const std::string& notice, int steps) = 0;
  // One step done.
  virtual void advance() = 0;
  // Hides and frees the window.
  virtual void close() = 0;
};

// The wait window of one step, closed on every way out of it; without an
// indicator nothing is shown.
class WaitScope {
 public:
  explicit WaitScope(WaitIndicator* wait) : wait_(wait) {}
  WaitScope(WaitIndicator* wait, const std::string& title, const std::string& notice, int steps) : wait_(wait) {
    open(title, notice, steps);
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
  ~WaitScope() { close(); }

  // Closes the window shown so far and shows it anew.
  void open(const std::string& title, const std::string& notice, int steps) {
    close();
    if (!wait_) return;
    wait_->open(title, notice, steps);
    open_ = true;
  }
  void advance() {
    if (open_) wait_->advance();
  }
  void close() {
    if (open_) wait_->close();
    open_ = false;
  }

 private:
  WaitIndicator* wait_;
  bool open_ = false;
};

}  // namespace quirana
