// The printed inconsistency log (`RelLogErros`): page header with the
// installation, one group per file, per record line and per description,
// and its preview window with printing and PDF export.
#pragma once

#include <QString>
#include <QWidget>

#include "validation/error_log.hpp"

class QPrinter;

namespace quirana {

// The installation record's lines of the page header.
struct LogReportHeader {
  QString CLNT1;
  QString ENDERE;
  QString CGC;
};

class RelLogErros {
 public:
  RelLogErros(const ErrorLog& log, LogReportHeader header);

  // Paints every page on `printer` (A4 portrait, 6.35 mm margins); answers
  // the number of pages. An empty log gives one page with header and footer.
  int print(QPrinter* printer) const;

 private:
  const ErrorLog& log_;
  LogReportHeader header_;
};

// Shows the report in a modal preview, maximised at 80 %, with a button that
// saves it as PDF.
void previewLogReport(const ErrorLog& log, const LogReportHeader& header, QWidget* parent);

// "Exportar PDF" of the preview: the report written to a PDF file.
void exportLogReportPdf(const ErrorLog& log, const LogReportHeader& header, const QString& file);

}  // namespace quirana
