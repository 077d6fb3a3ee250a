// The shared wait window as the engine drives it during a long database step
// or a period check: two lines of text and a bar advanced once per row.
#pragma once

#include <string>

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

}  // namespace quirana
