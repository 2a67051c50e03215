// The busy pointer shown while serial work runs.
#pragma once

namespace qlx::ui {

// Shows the busy pointer over the application's windows while it lives (the windows stay
// usable). Nested instances stack.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    BusyCursor(BusyCursor&&) = delete;
    BusyCursor& operator=(BusyCursor&&) = delete;
};

}  // namespace qlx::ui
