// The information tab and the warranty page it opens.
#pragma once

#include <QWidget>

class QLabel;
class QTextBrowser;

namespace qlx::ui {

// The information page (third tab): the maker's logo and contact data, the way to the warranty
// terms and the credits.
class MenuParteInformacoesGarantia : public QWidget {
    Q_OBJECT
  public:
    explicit MenuParteInformacoesGarantia(QWidget* parent = nullptr);

    // Names the file that keeps the diagnostic lines, for a technician to send to support;
    // nothing is shown while it is empty.
    void setDiagnosticLogPath(const QString& path);

  signals:
    // The "Garantia" button was pressed.
    void warrantyRequested();

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Logo and icons for the current brightness.
    void applyTheme();

    QWidget* column_ = nullptr;
    QLabel* logo_ = nullptr;
    QLabel* diagnosticLog_ = nullptr;
    QList<QLabel*> icons_;
    bool applyingTheme_ = false;
};

// The warranty terms, a page of its own pushed over the home page.
class PaginaDeGarantia : public QWidget {
    Q_OBJECT
  public:
    explicit PaginaDeGarantia(QWidget* parent = nullptr);

  signals:
    // The back control or a back key was used.
    void backRequested();

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void writeText();

    QTextBrowser* text_ = nullptr;
    bool applyingTheme_ = false;
};

}  // namespace qlx::ui
