/*
 * Draws every state picture in code, with no image files, painting each one on a 16-unit grid that
 * is scaled to 16 and 32 pixels and combined into one QIcon. pictureLegend lays out picture and
 * caption pairs three to a row under a shared parent widget. filePictureLegend is that legend with
 * the generator's five fixed captions; the Cancelled picture is drawn but not among them.
 */
#include "generator/ui/state_pictures.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace quirana {

using generator::FilePicture;

QIcon filePicture(FilePicture picture) {
  QIcon icon;
  // Two sizes in one icon let Qt choose the sharper one when it draws at 16 or 32 pixels.
  for (int size : {16, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in 16 units, so at 32 pixels the scale is 2 and (5.5, 5.5) lands
    // at (11, 11).
    p.scale(size / 16.0, size / 16.0);
    // A 14-unit disc leaves a one-unit margin all round, which keeps the antialiased edge inside
    // the pixmap.
    const QRectF disc(1, 1, 14, 14);
    QPen mark(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (picture) {
      case FilePicture::Errors:  // red disc with a cross
        p.setPen(QColor(150, 20, 20));
        p.setBrush(QColor(214, 48, 49));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
      case FilePicture::Success:  // green disc with a tick
        p.setPen(QColor(25, 110, 40));
        p.setBrush(QColor(46, 160, 67));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
        break;
      // The .5 coordinates put one-unit lines on pixel centres at 16 pixels, so the sheet's
      // outline stays crisp.
      case FilePicture::NoRecords: {  // an empty sheet
        p.setPen(QColor(110, 110, 110));
        p.setBrush(QColor(250, 250, 250));
        QPainterPath sheet;
        sheet.moveTo(3.5, 1.5);
        sheet.lineTo(9.5, 1.5);
        sheet.lineTo(12.5, 4.5);
        sheet.lineTo(12.5, 14.5);
        sheet.lineTo(3.5, 14.5);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
        p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
        break;
      }
      case FilePicture::Filling:  // blue disc with a pencil stroke
        p.setPen(QColor(20, 70, 150));
        p.setBrush(QColor(52, 120, 210));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawLine(QPointF(4.5, 11.5), QPointF(11, 5));
        // A yellow dot at the stroke's lower end marks the pencil tip.
        p.setPen(QPen(QColor(255, 210, 80), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(4.5, 11.5));
        break;
      case FilePicture::Cancelled:  // orange square, stopped
        p.setPen(QColor(160, 90, 10));
        p.setBrush(QColor(240, 140, 30));
        p.drawRoundedRect(disc, 3, 3);
        // The inner square is filled without an outline, so it keeps its 6 x 6 size.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 5, 6, 6));
        break;
      case FilePicture::NotGenerated:  // grey ring with a slash
        p.setPen(QPen(QColor(150, 150, 150), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        break;
    }
    // The painter has to finish before the pixmap is copied into the icon.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

QWidget* filePictureLegend(QWidget* parent) {
  return pictureLegend({{FilePicture::Success, "Arquivo Gerado com Sucesso"},
                        {FilePicture::Errors, "Arquivo Criado com Erros"},
                        {FilePicture::Filling, "Arquivo sendo Preenchido"},
                        {FilePicture::NoRecords, "Arquivo sem Registros"},
                        {FilePicture::NotGenerated, "Não Gerado"}},
                       parent);
}

QWidget* pictureLegend(const std::vector<std::pair<generator::FilePicture, const char*>>& items, QWidget* parent) {
  auto* legend = new QWidget(parent);
  legend->setObjectName(QStringLiteral("Legenda"));
  // Three columns on two rows: the legend stays within the generator's
  // column whatever the screen.
  auto* grid = new QGridLayout(legend);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(2);
  // The item's position gives its cell: with five items the cells are (0,0), (0,1), (0,2), (1,0)
  // and (1,1).
  int at = 0;
  for (const auto& [picture, caption] : items) {
    // These labels have no parent yet; adding their layout to the legend's grid reparents them to
    // the legend.
    auto* icon = new QLabel;
    icon->setPixmap(filePicture(picture).pixmap(16, 16));
    auto* text = new QLabel(QString::fromUtf8(caption));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(4);
    pair->addWidget(icon);
    pair->addWidget(text);
    pair->addStretch(1);
    grid->addLayout(pair, at / 3, at % 3);
    ++at;
  }
  // The empty fourth column takes the extra width, so the three used columns stay packed to the
  // left.
  grid->setColumnStretch(3, 1);
  return legend;
}

}  // namespace quirana
