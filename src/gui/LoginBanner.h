#pragma once

#include <QWidget>

namespace updatedeck {

// The band across the top of the login window: the program's mark and name on the icon's blue,
// drawn to whatever width the window gives it.
class LoginBanner : public QWidget {
  public:
    explicit LoginBanner(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace updatedeck
