// A one-line label that shortens its text with "…" when narrow.
#pragma once

#include <QLabel>
#include <QString>

namespace qlx::ui {

// A one-line label that ends its text with "…" when it gets narrower than the text. The text
// (a port's or a file's name) is plain, on one line, with nothing in it that reorders it.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return fullText_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void elide();
    QString fullText_;
};

}  // namespace qlx::ui
