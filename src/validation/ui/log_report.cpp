#include "validation/ui/log_report.hpp"

#include <QAction>
#include <QDateTime>
#include <QFileDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextLayout>
#include <QToolBar>

#include <functional>

#include "common/ui/dialog_user_interface.hpp"

namespace quirana {
namespace {

const QString kMakerCaption = QStringLiteral("Quirana 2013 – Módulo TCE-PR");

QString dateText(const std::chrono::year_month_day& d) {
  if (!d.ok()) return {};
  return QStringLiteral("%1/%2/%3")
      .arg(unsigned(d.day()), 2, 10, QLatin1Char('0'))
      .arg(unsigned(d.month()), 2, 10, QLatin1Char('0'))
      .arg(int(d.year()), 4, 10, QLatin1Char('0'));
}

QString timeText(std::chrono::seconds s) {
  const long long t = s.count();
  return QStringLiteral("%1:%2:%3")
      .arg(t / 3600, 2, 10, QLatin1Char('0'))
      .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(t % 60, 2, 10, QLatin1Char('0'));
}

QFont arial(double points, bool bold = false) {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// Paints in millimetres on the printable area of one page after another.
class Pager {
 public:
  Pager(QPrinter* printer, QPainter& painter)
      : printer_(printer), p_(painter), mm_(printer->resolution() / 25.4) {
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution());
    width_ = area.width() / mm_;
    height_ = area.height() / mm_;
  }

  double width() const { return width_; }
  double height() const { return height_; }
  double px(double mm) const { return mm * mm_; }
  QRectF rect(double x, double y, double w, double h) const { return {px(x), px(y), px(w), px(h)}; }
  QPainter& painter() { return p_; }
  QPrinter* printer() { return printer_; }

  void text(double x, double y, double w, double h, const QString& s, const QFont& f,
            Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
    p_.setFont(f);
    p_.drawText(rect(x, y, w, h), int(align) | Qt::TextSingleLine, s);
  }

  // Height in millimetres of a justified memo `w` mm wide.
  double memoHeight(const QString& s, const QFont& f, double w) const {
    QTextLayout layout(s, f, printer_);
    layout.setTextOption(memoOption());
    return lay(layout, w) / mm_;
  }

  void memo(double x, double y, double w, const QString& s, const QFont& f) {
    QTextLayout layout(s, f, printer_);
    layout.setTextOption(memoOption());
    lay(layout, w);
    p_.setPen(Qt::black);
    layout.draw(&p_, QPointF(px(x), px(y)));
  }

 private:
  static QTextOption memoOption() {
    QTextOption o(Qt::AlignJustify);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
  }
  double lay(QTextLayout& layout, double w) const {
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(px(w));
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    return y;
  }

  QPrinter* printer_;
  QPainter& p_;
  double mm_;
  double width_ = 0, height_ = 0;
};

constexpr double kHeaderHeight = 37.3;
constexpr double kFooterHeight = 10.6;
constexpr double kFileHeaderHeight = 16.7;
constexpr double kFileFooterHeight = 2.6;
constexpr double kLineHeaderHeight = 6.0;

void preparePrinter(QPrinter* printer) {
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(QPageLayout::Portrait);
  printer->setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
  printer->setDocName(QStringLiteral("SIM-AM - Log de Erros"));
}

}  // namespace

RelLogErros::RelLogErros(const ErrorLog& log, LogReportHeader header) : log_(log), header_(std::move(header)) {}

int RelLogErros::print(QPrinter* printer) const {
  QPainter painter;
  if (!painter.begin(printer)) return 0;
  Pager pg(printer, painter);
  const double W = pg.width();
  const QDateTime now = QDateTime::currentDateTime();
  const auto& entries = log_.entries();
  int page = 0;
  double y = 0;

  auto pageHeader = [&](size_t current) {
    ++page;
    pg.text(28, 0, W - 60, 7, header_.CLNT1, arial(14, true));
    pg.text(28, 7.5, W - 60, 4, header_.ENDERE, arial(8));
    pg.text(28, 11.5, W - 60, 4, QStringLiteral("CNPJ: ") + header_.CGC, arial(8));
    pg.text(W - 40, 0, 40, 4, QStringLiteral("Página: %1").arg(page), arial(8), Qt::AlignRight | Qt::AlignTop);
    pg.text(0, 20, W, 6, QStringLiteral("SIM-AM - Log de Erros"), arial(12, true), Qt::AlignHCenter | Qt::AlignTop);
    QString moment;
    if (current < entries.size())
      moment = dateText(entries[current].DATA) + QLatin1Char(' ') + timeText(entries[current].HORA);
    pg.text(0, 27, W, 6, QStringLiteral("DATA/HORA DA GERAÇÃO: ") + moment, arial(12, true),
            Qt::AlignHCenter | Qt::AlignTop);
    painter.setPen(QPen(Qt::black, pg.px(0.75 * 25.4 / 72)));
    painter.drawLine(QPointF(0, pg.px(kHeaderHeight - 0.5)), QPointF(pg.px(W), pg.px(kHeaderHeight - 0.5)));
    y = kHeaderHeight + 1;
  };
  auto pageFooter = [&] {
    const double top = pg.height() - kFooterHeight;
    painter.setPen(QPen(Qt::black, pg.px(0.2)));
    painter.drawLine(QPointF(0, pg.px(top + 0.5)), QPointF(pg.px(W), pg.px(top + 0.5)));
    pg.text(0, top + 2, 60, 4, QStringLiteral("Data: ") + now.toString(QStringLiteral("dd/MM/yyyy")), arial(8));
    pg.text(0, top + 6, 60, 4, QStringLiteral("Hora: ") + now.toString(QStringLiteral("hh:mm:ss")), arial(8));
    painter.setFont(arial(6));
    painter.drawText(pg.rect(W - 45, top + 2, 45, 8), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                     kMakerCaption);
  };
  const double bottom = pg.height() - kFooterHeight - 1;
  // A band that does not fit what is left of the page starts the next one.
  auto room = [&](double h, size_t current) {
    if (y + h <= bottom || y <= kHeaderHeight + 1) return;
    pageFooter();
    printer->newPage();
    pageHeader(current);
  };

  pageHeader(0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const ErrorLogEntry& e = entries[i];
    const ErrorLogEntry* prev = i ? &entries[i - 1] : nullptr;
    const bool newFile = !prev || prev->ARQUIVO != e.ARQUIVO;
    const bool newLine = newFile || prev->LINHA != e.LINHA;
    const bool newDescription = newLine || prev->DESCRICAO != e.DESCRICAO;
    if (newFile && prev) {
      room(kFileFooterHeight, i);
      y += kFileFooterHeight;
    }
    if (newFile) {
      room(kFileHeaderHeight, i);
      painter.fillRect(pg.rect(0, y, W, kFileHeaderHeight), QColor(212, 208, 200));
      pg.text(2, y + 1, W - 4, 6, QStringLiteral("Arquivo: ") + QString::fromStdString(e.ARQUIVO), arial(11, true));
      pg.text(2, y + 7.5, W - 4, 4.5, QStringLiteral("Descrição do Erro:"), arial(10));
      pg.text(2, y + 11.8, W - 4, 4.5, QStringLiteral("Como Resolver:"), arial(10));
      y += kFileHeaderHeight + 1;
    }
    if (newLine) {
      room(kLineHeaderHeight, i);
      pg.text(2, y + 0.5, W - 4, 5, QStringLiteral("Linha: %1").arg(e.LINHA), arial(10, true));
      y += kLineHeaderHeight;
    }
    if (newDescription) {
      const QString description = displayText(e.DESCRICAO);
      const QString resolution = displayText(e.RESOLVER);
      const double dh = pg.memoHeight(description, arial(11), W - 4);
      const double rh = pg.memoHeight(resolution, arial(10), W - 4);
      const double h = dh + rh + 3;
      room(h, i);
      pg.memo(2, y, W - 4, description, arial(11));
      pg.memo(2, y + dh + 1, W - 4, resolution, arial(10));
      QPen dotted(Qt::black, pg.px(0.75 * 25.4 / 72), Qt::DotLine);
      painter.setPen(dotted);
      painter.drawLine(QPointF(0, pg.px(y + h - 0.5)), QPointF(pg.px(W), pg.px(y + h - 0.5)));
      y += h;
    }
  }
  pageFooter();
  painter.end();
  return page;
}

void previewLogReport(const ErrorLog& log, const LogReportHeader& header, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(&printer);
  QPrintPreviewDialog preview(&printer, parent);
  preview.setObjectName(QStringLiteral("PreviewRelLogErros"));
  preview.setWindowTitle(QStringLiteral("SIM-AM - Log de Erros"));
  RelLogErros report(log, header);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&report](QPrinter* p) { report.print(p); });
  if (auto* view = preview.findChild<QPrintPreviewWidget*>()) {
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(0.8);
  }
  if (auto* bar = preview.findChild<QToolBar*>()) {
    QAction* pdf = bar->addAction(QStringLiteral("Exportar PDF"));
    pdf->setObjectName(QStringLiteral("ExportarPDF"));
    pdf->setToolTip(QStringLiteral("Salvar o relatório em um arquivo PDF"));
    QObject::connect(pdf, &QAction::triggered, &preview, [&] {
      QString file = QFileDialog::getSaveFileName(&preview, QStringLiteral("Exportar PDF"),
                                                  QStringLiteral("LogDeErros.pdf"),
                                                  QStringLiteral("Documento PDF (*.pdf)"));
      if (file.isEmpty()) return;
      if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
      exportLogReportPdf(log, header, file);
    });
  }
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  preview.exec();
}

void exportLogReportPdf(const ErrorLog& log, const LogReportHeader& header, const QString& file) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  preparePrinter(&printer);
  RelLogErros(log, header).print(&printer);
}

}  // namespace quirana
