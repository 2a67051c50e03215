// Writes an A4 page of lines and tables with Qt's PDF writer.
#include "page_writer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace qlx::report {

namespace {

constexpr int kResolution = 300;  // dots per inch
constexpr double kMarginMm = 15.0;

}  // namespace

QByteArray a4Pdf(const QString& title, const QString& creator,
                 const std::function<void(PageWriter&)>& draw) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));
        writer.setTitle(displayText(title));
        writer.setCreator(creator);
        QPainter painter(&writer);
        PageWriter page(painter, painter.viewport());
        draw(page);
    }
    return bytes;
}

}  // namespace qlx::report
