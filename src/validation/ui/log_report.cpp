#include "validation/ui/log_report.hpp"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextLayout>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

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

  // A justified memo with every occurrence of `marked` on a highlighter
  // background (the preview's search).
  void memo(double x, double y, double w, const QString& s, const QFont& f, const QString& marked) {
    QTextLayout layout(s, f, printer_);
    layout.setTextOption(memoOption());
    layout.setFormats(highlights(s, marked));
    lay(layout, w);
    p_.setPen(Qt::black);
    layout.draw(&p_, QPointF(px(x), px(y)));
  }

  // One line of text with the same highlighting.
  void markedText(double x, double y, double w, const QString& s, const QFont& f, const QString& marked) {
    QTextLayout layout(s, f, printer_);
    QTextOption o(Qt::AlignLeft);
    o.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(o);
    layout.setFormats(highlights(s, marked));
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
  static QList<QTextLayout::FormatRange> highlights(const QString& s, const QString& marked) {
    QList<QTextLayout::FormatRange> ranges;
    if (marked.isEmpty()) return ranges;
    for (qsizetype at = s.indexOf(marked, 0, Qt::CaseInsensitive); at >= 0;
         at = s.indexOf(marked, at + marked.size(), Qt::CaseInsensitive)) {
      QTextLayout::FormatRange r;
      r.start = int(at);
      r.length = int(marked.size());
      r.format.setBackground(QColor(255, 230, 80));
      ranges.append(r);
    }
    return ranges;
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
  pages_.assign(entries.size(), 0);
  const QImage logo = QImage::fromData(header_.LOGO);
  int page = 0;
  double y = 0;

  auto pageHeader = [&](size_t current) {
    ++page;
    if (!logo.isNull()) {
      // Centred in its 25.7 x 18.5 mm frame, its proportions kept.
      const QSizeF frame(pg.px(25.7), pg.px(18.5));
      const QSizeF size = QSizeF(logo.size()).scaled(frame, Qt::KeepAspectRatio);
      painter.drawImage(QRectF(QPointF((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2), size),
                        logo);
    }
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
  const double pageTop = kHeaderHeight + 1;
  const double bottom = pg.height() - kFooterHeight - 1;
  auto newPage = [&](size_t current) {
    pageFooter();
    printer->newPage();
    pageHeader(current);
  };
  auto fileHeader = [&](const ErrorLogEntry& e, bool continued) {
    painter.fillRect(pg.rect(0, y, W, kFileHeaderHeight), QColor(212, 208, 200));
    QString caption = QStringLiteral("Arquivo: ") + QString::fromStdString(e.ARQUIVO);
    if (continued) caption += QStringLiteral(" (continuação)");
    pg.markedText(2, y + 1, W - 4, caption, arial(11, true), highlight_);
    pg.text(2, y + 7.5, W - 4, 4.5, QStringLiteral("Descrição do Erro:"), arial(10));
    pg.text(2, y + 11.8, W - 4, 4.5, QStringLiteral("Como Resolver:"), arial(10));
    y += kFileHeaderHeight + 1;
  };
  auto lineHeader = [&](const ErrorLogEntry& e) {
    pg.markedText(2, y + 0.5, W - 4, QStringLiteral("Linha: %1").arg(e.LINHA), arial(10, true), highlight_);
    y += kLineHeaderHeight;
  };

  // The bands of one file's block: a "Linha:" header where the line changes,
  // a description band where the description changes.
  struct Band {
    size_t entry;
    bool line;          // a "Linha:" header
    double height = 0;  // with a line header, the height of its first description too
    double dh = 0, rh = 0;
  };

  pageHeader(0);
  for (size_t first = 0; first < entries.size();) {
    size_t end = first;
    while (end < entries.size() && entries[end].ARQUIVO == entries[first].ARQUIVO) ++end;
    std::vector<Band> bands;
    double block = kFileHeaderHeight + 1 + kFileFooterHeight;
    for (size_t i = first; i < end; ++i) {
      const ErrorLogEntry& e = entries[i];
      const bool newLine = i == first || entries[i - 1].LINHA != e.LINHA;
      const bool newDescription = newLine || entries[i - 1].DESCRICAO != e.DESCRICAO;
      if (newLine) bands.push_back({i, true, kLineHeaderHeight});
      if (newDescription) {
        Band d{i, false};
        d.dh = pg.memoHeight(displayText(e.DESCRICAO), arial(11), W - 4);
        d.rh = pg.memoHeight(displayText(e.RESOLVER), arial(10), W - 4);
        d.height = d.dh + d.rh + 3;
        bands.push_back(d);
        if (newLine) bands[bands.size() - 2].height += d.height;
        block += d.height;
      }
      if (newLine) block += kLineHeaderHeight;
    }
    // The whole block on the next page when it fits there but not here;
    // otherwise at least the file header with its first line.
    const double fresh = bottom - pageTop;
    const double start = block <= fresh ? block : kFileHeaderHeight + 1 + (bands.empty() ? 0 : bands.front().height);
    if (y + start > bottom && y > pageTop) newPage(first);
    fileHeader(entries[first], false);
    for (const Band& b : bands) {
      if (y + b.height > bottom && y > pageTop + kFileHeaderHeight + 1) {
        newPage(b.entry);
        fileHeader(entries[first], true);
        if (!b.line) lineHeader(entries[b.entry]);
      }
      if (b.line) {
        lineHeader(entries[b.entry]);
        continue;
      }
      const ErrorLogEntry& e = entries[b.entry];
      pages_[b.entry] = page;
      pg.memo(2, y, W - 4, displayText(e.DESCRICAO), arial(11), highlight_);
      pg.memo(2, y + b.dh + 1, W - 4, displayText(e.RESOLVER), arial(10), highlight_);
      QPen dotted(Qt::black, pg.px(0.75 * 25.4 / 72), Qt::DotLine);
      painter.setPen(dotted);
      painter.drawLine(QPointF(0, pg.px(y + b.height - 0.5)), QPointF(pg.px(W), pg.px(y + b.height - 0.5)));
      y += b.height;
    }
    y += kFileFooterHeight;
    first = end;
  }
  pageFooter();
  painter.end();
  return page;
}

int RelLogErros::find(const QString& text, int after) const {
  const auto& entries = log_.entries();
  if (text.isEmpty() || entries.empty()) return -1;
  const int n = int(entries.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((after < 0 ? -1 : after) + k) % n;
    const ErrorLogEntry& e = entries[size_t(i)];
    // Only entries that print: a repeated description prints once.
    const bool prints = i == 0 || entries[size_t(i) - 1].ARQUIVO != e.ARQUIVO ||
                        entries[size_t(i) - 1].LINHA != e.LINHA || entries[size_t(i) - 1].DESCRICAO != e.DESCRICAO;
    if (!prints) continue;
    const QString shown = QStringLiteral("Arquivo: %1\nLinha: %2\n%3\n%4")
                              .arg(QString::fromStdString(e.ARQUIVO))
                              .arg(e.LINHA)
                              .arg(displayText(e.DESCRICAO), displayText(e.RESOLVER));
    if (shown.contains(text, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

int RelLogErros::pageOf(int entry) const {
  return entry >= 0 && size_t(entry) < pages_.size() ? pages_[size_t(entry)] : 0;
}

void previewLogReport(const ErrorLog& log, const LogReportHeader& header, const QString& pdfFolder,
                      QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(&printer);
  QPrintPreviewDialog preview(&printer, parent);
  preview.setObjectName(QStringLiteral("PreviewRelLogErros"));
  preview.setWindowTitle(QStringLiteral("SIM-AM - Log de Erros"));
  RelLogErros report(log, header);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&report](QPrinter* p) { report.print(p); });
  auto* view = preview.findChild<QPrintPreviewWidget*>();
  if (view) {
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(0.8);
  }
  if (auto* bar = preview.findChild<QToolBar*>()) {
    QAction* pdf = bar->addAction(QStringLiteral("Exportar PDF"));
    pdf->setObjectName(QStringLiteral("ExportarPDF"));
    pdf->setToolTip(QStringLiteral("Salvar o relatório em um arquivo PDF"));
    QObject::connect(pdf, &QAction::triggered, &preview, [&] {
      QString file = QFileDialog::getSaveFileName(&preview, QStringLiteral("Exportar PDF"),
                                                  QDir(pdfFolder).filePath(QStringLiteral("LogDeErros.pdf")),
                                                  QStringLiteral("Documento PDF (*.pdf)"));
      if (file.isEmpty()) return;
      if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
      exportLogReportPdf(log, header, file);
    });

    // Text search: each search goes to the next message that holds the
    // text, marks the text on the pages and shows the page.
    bar->addSeparator();
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("Localizar"));
    search->setPlaceholderText(QStringLiteral("Localizar texto"));
    search->setClearButtonEnabled(true);
    search->setMaximumWidth(220);
    bar->addWidget(search);
    QAction* next = bar->addAction(QStringLiteral("Localizar próximo"));
    next->setObjectName(QStringLiteral("LocalizarProximo"));
    next->setToolTip(QStringLiteral("Ir para a próxima mensagem que contém o texto (Enter)"));
    auto* found = new QLabel;
    found->setObjectName(QStringLiteral("Encontrado"));
    found->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(found);
    auto current = std::make_shared<int>(-1);
    auto findNext = [&report, view, search, found, current] {
      const QString text = search->text().trimmed();
      report.setHighlight(text);
      *current = report.find(text, *current);
      if (view) view->updatePreview();
      if (text.isEmpty()) {
        found->clear();
      } else if (*current < 0) {
        found->setText(QStringLiteral("Texto não encontrado."));
      } else {
        found->setText(QStringLiteral("Página %1").arg(report.pageOf(*current)));
        if (view) view->setCurrentPage(report.pageOf(*current));
      }
    };
    QObject::connect(search, &QLineEdit::returnPressed, &preview, findNext);
    QObject::connect(next, &QAction::triggered, &preview, findNext);
    QObject::connect(search, &QLineEdit::textEdited, &preview, [current] { *current = -1; });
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
