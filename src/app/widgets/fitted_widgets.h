// Texts and images scaled to fill their box.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace qlx::ui {

// A text drawn as large as its box allows, proportions kept (shrunk or enlarged), on one line,
// with nothing in it that reorders it.
class FittedText : public QWidget {
    Q_OBJECT
  public:
    explicit FittedText(const QString& text = QString(), QWidget* parent = nullptr);
    void setText(const QString& text);
    [[nodiscard]] QString text() const { return text_; }
    // Invalid colour: the palette's text colour.
    void setColour(const QColor& colour);
    [[nodiscard]] QColor colour() const { return colour_; }
    void setBold(bool bold);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    QColor colour_;
    bool bold_ = false;
};

// An image scaled down or up to fit its box, proportions kept, centred. An unreadable file
// leaves the box empty.
class FittedImage : public QWidget {
    Q_OBJECT
  public:
    explicit FittedImage(const QString& path = QString(), QWidget* parent = nullptr);
    void setPath(const QString& path);
    [[nodiscard]] QString path() const { return path_; }
    // The height the box asks of its layout (none by default).
    void setPreferredHeight(int height);
    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString path_;
    QPixmap pixmap_;
    int preferredHeight_ = -1;
};

// An SVG icon rendered at `size` pixels in `colour` (the icon files are single-colour shapes).
QPixmap iconPixmap(const QString& assetRelativePath, int size, const QColor& colour);

}  // namespace qlx::ui
