// The warranty terms as a formatted text document.
#include "warranty_text.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace qlx::ui {

namespace {

constexpr int kBasePixelSize = 20;
constexpr int kTitlePixelSize = 26;
// Six tabs make a paragraph indent of about 48 pixels.
constexpr qreal kTabStopDistance = 8.0;

// Built on the first call and shared by every paragraph and item afterwards.
const QString& indent() {
    static const QString tabs(6, QLatin1Char('\t'));
    return tabs;
}

// Appends text through a single cursor, so the order of the calls is the order in the document.
// Each method ends its text with its own line breaks, and each break starts a new paragraph; the
// next call writes into the last one started.
class WarrantyWriter {
  public:
    // Expects an empty document: the formats are set on the block at the cursor, the first one,
    // and the paragraphs that later line breaks create take over its justified alignment.
    WarrantyWriter(QTextDocument& document, const QColor& textColour) : cursor_(&document) {
        // Sizes are in pixels, so they go through the property; setFontPointSize would take
        // points.
        base_.setProperty(QTextFormat::FontPixelSize, kBasePixelSize);
        base_.setForeground(textColour);
        QTextBlockFormat justified;
        justified.setAlignment(Qt::AlignJustify);
        cursor_.setBlockFormat(justified);
        cursor_.setBlockCharFormat(base_);
    }

    void title(const QString& text) {
        // Works on a copy, so the larger size and the bold weight do not carry over to the text
        // that follows.
        QTextCharFormat format = base_;
        format.setProperty(QTextFormat::FontPixelSize, kTitlePixelSize);
        format.setFontWeight(QFont::Bold);
        // The first break ends the title, the second leaves an empty paragraph below it.
        cursor_.insertText(text + QStringLiteral("\n\n"), format);
    }
    void heading(const QString& text) {
        QTextCharFormat format = base_;
        format.setFontWeight(QFont::Bold);
        cursor_.insertText(text + QStringLiteral("\n\n"), format);
    }
    // The indent is made of tab characters in the text, so it moves only the first line and
    // wrapped lines start at the margin. With 2 breaks one empty paragraph separates this text
    // from the next; with 1 the next follows directly.
    void paragraph(const QString& text, int lineBreaks = 2) {
        cursor_.insertText(indent() + text + QString(lineBreaks, QLatin1Char('\n')), base_);
    }
    // One break by default keeps the items of a list together; the last item of a list passes 2 to
    // set it off from the next heading.
    void item(const QString& text, int lineBreaks = 1) {
        cursor_.insertText(
            indent() + QStringLiteral("• ") + text + QString(lineBreaks, QLatin1Char('\n')), base_);
    }

  private:
    QTextCursor cursor_;
    QTextCharFormat base_;
};

}  // namespace

void writeWarrantyText(QTextDocument& document, const QColor& textColour) {
    // Earlier content is dropped first, so a repeated call rewrites the terms instead of appending
    // them a second time.
    document.clear();
    // The option is a copy: the changes reach the document only through setDefaultTextOption, and
    // its other settings are kept.
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(kTabStopDistance);
    option.setAlignment(Qt::AlignJustify);
    document.setDefaultTextOption(option);

    // Created after the clear, since its constructor formats the block that the text will start
    // in.
    WarrantyWriter writer(document, textColour);
    writer.title(QStringLiteral("Garantia"));
    writer.paragraph(QStringLiteral(
        "A Korvan garante os seus produtos ao usuário contra defeitos de fabricação pelo prazo "
        "de 12 (doze) meses, contados a partir da data da compra, excluídos os materiais "
        "descartáveis."));
    writer.paragraph(QStringLiteral(
        "A garantia cobre exclusivamente o produto fornecido e não abrange danos gerais, "
        "diretos ou indiretos, lucros cessantes ou indenizações consequentes. Ela se aplica "
        "somente aos clientes que adquiriram o produto (clientes diretos), não se estendendo a "
        "terceiros."));
    writer.paragraph(QStringLiteral(
        "Em qualquer outro caso, o fabricante compromete-se a solucionar os problemas "
        "encontrados e, se necessário, a substituir o produto, desde que os testes realizados "
        "em sua fábrica comprovem a existência de defeito de fabricação."));
    writer.paragraph(
        QStringLiteral("A garantia extingue-se imediatamente após o último dia do seu prazo."));

    writer.heading(QStringLiteral("Perda da Garantia:"));
    writer.paragraph(QStringLiteral(
        "O equipamento perderá a garantia caso ocorra qualquer uma das situações a seguir:"));
    writer.item(QStringLiteral("Violação do Equipamento;"));
    writer.item(QStringLiteral("Violação ou adulteração do número de série;"));
    writer.item(QStringLiteral(
        "Acidentes que possam danificar o equipamento internamente ou externamente;"));
    writer.item(QStringLiteral("Uso indevido;"));
    writer.item(QStringLiteral("Instalação fora das especificações contidas no manual;"));
    writer.item(QStringLiteral("Equipamentos submetidos a maus tratos;"));
    // Closes the list, hence the extra break.
    writer.item(QStringLiteral("Execução de reparos por pessoas não autorizadas."), 2);

    writer.heading(QStringLiteral("Aplicação dos Produtos:"));
    writer.paragraph(QStringLiteral(
        "O fabricante não se responsabiliza pela aplicação incorreta dos instrumentos em locais "
        "ou processos agressivos que possam afetar o seu funcionamento, atuar sobre as suas "
        "partes mecânicas ou elétricas ou danificá-los."));

    writer.heading(QStringLiteral("Fretes de Produtos dentro da Garantia:"));
    // Nothing follows this text, so its 3 breaks leave three empty paragraphs at the end of the
    // document.
    writer.paragraph(
        QStringLiteral("O fabricante não arca, em hipótese alguma, com as despesas de frete ou "
                       "transporte para o envio ou o recebimento de produtos em garantia; tais "
                       "despesas cabem ao cliente que os enviar, seja ele cliente direto ou "
                       "terceiro."),
        3);
}

}  // namespace qlx::ui
