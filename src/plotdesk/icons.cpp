/*
 * Loads numbered SVG resources as icons or renders them into transparent pixmaps.
 */
#include "plotdesk/icons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace Icons {

QIcon Icon(const char* number) { return QIcon(QString(":/icons/%1.svg").arg(number)); }

QPixmap Pixmap(const char* number, int size, qreal ratio) {
  QSvgRenderer svg(QString(":/icons/%1.svg").arg(number));
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  svg.render(&painter);
  painter.end();
  // Set after painting, so the picture fills all device pixels: 32 for size 16 at ratio 2.
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

}  // namespace Icons
