// The printed inconsistency log (`RelLogErros`): page header with the
// installation, one group per file, per record line and per description,
// and its preview window with printing and PDF export.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <vector>

#include "validation/error_log.hpp"

class QPrinter;

namespace quirana {

// The installation record's lines of the page header.
struct LogReportHeader {
  QString CLNT1;
  QString ENDERE;
  QString CGC;
  QByteArray LOGO;  // the logo's image file; none: an empty frame
};

class RelLogErros {
 public:
  RelLogErros(const ErrorLog& log, LogReportHeader header);

  // Paints every page on `printer` (A4 portrait, 6.35 mm margins); answers
  // the number of pages. An empty log gives one page with header and footer.
  // A file's block starts a new page when it does not fit what is left of
  // one but fits a page of its own; a block that continues on the next page
  // repeats its file header there.
  int print(QPrinter* printer) const;

  // Text marked wherever it prints (the preview's search); empty marks nothing.
  void setHighlight(const QString& text) { highlight_ = text; }
  // The first entry after `after` (-1: from the start, wrapping round) whose
  // printed texts contain `text`, ignoring case; -1 when none does.
  int find(const QString& text, int after) const;
  // The page on which an entry printed in the last print(); 0 when it did not
  // print (a repeated description).
  int pageOf(int entry) const;

 private:
  const ErrorLog& log_;
  LogReportHeader header_;
  QString highlight_;
  mutable std::vector<int> pages_;
};

// Shows the report in a modal preview, maximised at 80 %, with text search
// and a button that saves it as PDF, whose file dialog starts in `pdfFolder`.
void previewLogReport(const ErrorLog& log, const LogReportHeader& header, const QString& pdfFolder,
                      QWidget* parent);

// "Exportar PDF" of the preview: the report written to a PDF file.
void exportLogReportPdf(const ErrorLog& log, const LogReportHeader& header, const QString& file);

}  // namespace quirana
