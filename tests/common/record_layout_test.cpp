#include "common/record_layout.hpp"

#include <gtest/gtest.h>

namespace quirana {
namespace {

// One field of each kind, and one written as it is.
const RecordLayout kSample{"Amostra",
                           {{"IDPESSOA", "S", 7},
                            {"CODIGO", "N", 4},
                            {"VALOR", "V", 16},
                            {"QTDE", "Q", 10},
                            {"MEDIA", "Q_1", 6},
                            {"DATA", "DTRACO", 10},
                            {"DIA", "D", 10},
                            {"DIASB", "DSBarra", 8},
                            {"CPF", "CPFSemPontos", 11},
                            {"RESTO", "NDIR", 5},
                            {"ANO"}}};

// Values that pass every field of kSample, in order. Field 3 fills its 16 characters with a point
// and two decimals, field 4 has three decimals in 10 characters, and field 5 has one decimal in 6.
// Fields 6 to 8 are the same day in the three date formats.
const std::vector<std::string> kCleanFields = {"3101",       "0012",       "0000000001234.50", "000001.500",  "0001.3",
                                               "2013-03-05", "05/03/2013", "05032013",         "12345678909", "12000",
                                               "2013"};

// The clean line with one field replaced.
std::string lineWith(size_t field, const std::string& value) {
  std::vector<std::string> fields = kCleanFields;
  // Fields are numbered from 1 like LayoutFinding::field, so field 1 replaces element 0; callers
  // pass 1 to 11.
  fields[field - 1] = value;
  return recordLine(fields, LineEnd::SeparatorCrLf);
}

TEST(RecordLayout, CleanLinesHaveNoFindings) {
  // Four lines that must give no finding: the clean one; one with all 11 fields empty; one with a
  // negative value of full width (16 characters) in field 3; and one with a byte above 0x7F in the
  // text field, 6 bytes against a width of 7.
  const std::string bytes = recordLine(kCleanFields, LineEnd::SeparatorCrLf) +
                            // every field empty: the court's absent value
                            recordLine(std::vector<std::string>(11), LineEnd::SeparatorCrLf) +
                            lineWith(3, "-000000000005.00") + lineWith(1, "S\xC3O JO");
  const FileCheck check = checkRecordFile(bytes, kSample);
  EXPECT_EQ(check.lines, 4u);
  // Each finding is turned into a failure, so an unexpected one shows its line, field and message.
  for (const auto& f : check.findings) ADD_FAILURE() << f.line << "/" << f.field << ": " << f.problem;
  // An empty file has no lines and gives no finding, not even one about a missing line end.
  EXPECT_TRUE(checkRecordFile("", kSample).findings.empty());
}

TEST(RecordLayout, EachKindOfFaultIsReportedWithItsLineAndField) {
  struct Case {
    std::string bytes;
    size_t line, field;
    std::string problem;  // the start of the expected message
  };
  // Under SeparatorCrLf the clean line ends in "|" followed by CR LF, which the two substr counts
  // below rely on.
  const std::string clean = recordLine(kCleanFields, LineEnd::SeparatorCrLf);
  const std::string noEnd = clean.substr(0, clean.size() - 2);  // no CR LF
  const std::string noBar = clean.substr(0, clean.size() - 3);  // nor the last "|"
  const Case cases[] = {
      {lineWith(1, "12345678"), 1, 1, "texto com 8 caracteres; a largura é 7: \"12345678\""},
      {lineWith(1, "AB\rC"), 1, 1, "contém quebra de linha (CR ou LF)"},
      {lineWith(2, "12a4"), 1, 2, "deve ter só dígitos: \"12a4\""},
      {lineWith(2, "12"), 1, 2, "deve ter 4 dígitos, completados com zeros à esquerda; tem 2"},
      {lineWith(2, "12345"), 1, 2, "deve ter 4 dígitos, completados com zeros à esquerda; tem 5"},
      {lineWith(3, "0000000001234,50"), 1, 3, "deve ser um número com ponto e 2 casas decimais, como 0000000000000.00"},
      {lineWith(3, "1234.50"), 1, 3, "deve ter 16 caracteres, completados com zeros à esquerda; tem 7"},
      {lineWith(4, "0000001.50"), 1, 4, "deve ser um número com ponto e 3 casas decimais"},
      {lineWith(5, "001.25"), 1, 5, "deve ser um número com ponto e 1 casa decimal, como 0000.0"},
      {lineWith(6, "2013-02-30"), 1, 6, "deve ser uma data válida no formato AAAA-MM-DD"},
      {lineWith(7, "2013-03-05"), 1, 7, "deve ser uma data válida no formato DD/MM/AAAA"},
      {lineWith(8, "32012013"), 1, 8, "deve ser uma data válida no formato DDMMAAAA"},
      {lineWith(9, "123.456.789"), 1, 9, "deve ter só dígitos"},
      {lineWith(10, "12"), 1, 10, "deve ter 5 dígitos, completados com zeros à direita; tem 2"},
      {"3101|0012|\r\n", 1, 0, "a linha tem 2 campos; o leiaute tem 11"},
      {"3101|0012\r\n", 1, 0, "a linha tem 2 campos; o leiaute tem 11"},
      {noBar + "\r\n", 1, 0, "falta o \"|\" depois do último campo"},
      {"\r\n", 1, 0, "linha vazia"},
      {clean + noEnd + "\n", 2, 0, "a linha termina em LF sem o CR; o TCE espera CR LF"},
      {clean + noEnd, 2, 0, "a última linha não termina em CR LF"},
      {lineWith(1,
                "A\x81"
                "B"),
       1, 0, "o byte 0x81 não é um caractere do Windows-1252"},
      {lineWith(1, "S\xC3\xA3o"), 0, 0, "o arquivo parece gravado em UTF-8; o TCE espera Windows-1252"},
      {"\xEF\xBB\xBF" + clean, 1, 0, "o arquivo começa com a marca de UTF-8 (BOM)"},
  };
  for (const Case& c : cases) {
    const FileCheck check = checkRecordFile(c.bytes, kSample);
    // Exactly one finding shows that the fault is reported once and triggers no other check;
    // continue avoids reading findings[0] when there is none.
    if (check.findings.size() != 1) {
      ADD_FAILURE() << check.findings.size() << " problemas em vez de um: " << c.problem;
      continue;
    }
    const LayoutFinding& f = check.findings[0];
    EXPECT_EQ(f.line, c.line) << c.problem;
    EXPECT_EQ(f.field, c.field) << c.problem;
    // Findings with field 0 carry an empty field name; otherwise the name comes from kSample.
    EXPECT_EQ(f.fieldName, c.field ? kSample.fields[c.field - 1].name : "") << c.problem;
    // Only the start is compared, so the message may go on with more detail.
    EXPECT_EQ(f.problem.substr(0, c.problem.size()), c.problem);
  }
}

TEST(RecordLayout, LayoutsThatEndOtherwise) {
  const RecordLayout crlf{"SemBarra", {{"A", "N", 2}, {"B", "S", 3}}, LineEnd::CrLf};
  const RecordLayout nothing{"UmaLinha", {{"A", "N", 2}, {"B", "S", 3}}, LineEnd::Nothing};
  // With CrLf no bar follows the last field, and with Nothing no line ending is added at all.
  EXPECT_EQ(recordLine({"01", "x"}, LineEnd::CrLf), "01|x\r\n");
  EXPECT_EQ(recordLine({"01", "x"}, LineEnd::Nothing), "01|x");
  EXPECT_TRUE(checkRecordFile("01|x\r\n02|y\r\n", crlf).findings.empty());
  EXPECT_TRUE(checkRecordFile("01|x", nothing).findings.empty());

  // A trailing bar under CrLf gets its own message instead of a field-count mismatch.
  const FileCheck extraBar = checkRecordFile("01|x|\r\n", crlf);
  ASSERT_EQ(extraBar.findings.size(), 1u);
  EXPECT_EQ(extraBar.findings[0].problem, "este leiaute não tem \"|\" depois do último campo");
  // Under Nothing, even a single line that ends in CR LF is refused.
  const FileCheck lineBreak = checkRecordFile("01|x\r\n", nothing);
  ASSERT_EQ(lineBreak.findings.size(), 1u);
  EXPECT_EQ(lineBreak.findings[0].problem, "este leiaute tem uma só linha, sem quebra de linha no fim");
}

TEST(RecordLayout, FindingsBeyondTheLimitAreCounted) {
  std::string bytes;
  // Each of the kMaxFindings + 50 lines has a non-digit field 2, giving one finding per line, so
  // exactly 50 go past the cap.
  for (size_t i = 0; i < kMaxFindings + 50; ++i) bytes += lineWith(2, "x");
  const FileCheck check = checkRecordFile(bytes, kSample);
  EXPECT_EQ(check.findings.size(), kMaxFindings);
  // Findings beyond the cap are only counted, while lines still counts every line read.
  EXPECT_EQ(check.findingsLeftOut, 50u);
  EXPECT_EQ(check.lines, kMaxFindings + 50);
}

}  // namespace
}  // namespace quirana
