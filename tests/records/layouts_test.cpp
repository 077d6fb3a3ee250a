/*
 * Checks that the hand-typed record layouts agree with the package file names and the writer
 * table, that the demo packages pass the package check, and that the check reads any folder on
 * disk. The first test walks every layout and field. The second generates the demo package for two
 * months with every writer and requires no problems. The third writes files by hand and checks how
 * each one is classified and counted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "records/package_check.hpp"
#include "records/writers.hpp"
#include "support/package_run.hpp"

namespace quirana {
namespace {

using records::FileStatus;

// A layout is data typed by hand: a misspelt file name or kind, or a
// formatted field without a width, is caught here rather than at the court.
TEST(Layouts, EveryLayoutNamesAPackageFileAndKnownKinds) {
  // The only kinds a formatted field may carry; a field with an empty kind is not formatted and
  // needs no width.
  const std::set<std::string> kinds = {"S",      "N",       "NDIR",         "V", "Q", "Q_1", "D",
                                       "DTRACO", "DSBarra", "CPFSemPontos", "7"};
  ASSERT_FALSE(records::layoutTable().empty());
  for (const auto& [name, layout] : records::layoutTable()) {
    EXPECT_EQ(name, layout->file);
    EXPECT_TRUE(records::isPackageFile(name)) << name;
    EXPECT_TRUE(records::writerTable().count(name)) << name;
    ASSERT_FALSE(layout->fields.empty()) << name;
    for (const LayoutField& f : layout->fields) {
      EXPECT_FALSE(f.name.empty()) << name;
      // An unformatted field is only required to have a name.
      if (f.kind.empty()) continue;
      EXPECT_TRUE(kinds.count(f.kind)) << name << ": " << f.name << " " << f.kind;
      EXPECT_GT(f.width, 0) << name << ": " << f.name;
    }
  }
}

TEST(Layouts, TheDemoPackagesConform) {
  testing::Installation inst(true);
  std::vector<std::string> files;
  for (const auto& [name, writer] : records::writerTable()) files.push_back(name);
  // January is generated as the opening package and March as a regular one, so both kinds of
  // package are checked.
  for (const auto& [month, abertura] : {std::pair{1, true}, std::pair{3, false}}) {
    auto run = testing::runPackage(inst, {.month = month, .files = files, .Abertura = abertura});
    const records::PackageCheck check = records::checkPackage(run->folder);
    EXPECT_EQ(check.problems(), 0u) << "mês " << month;
    size_t checked = 0;
    for (const auto& f : check.files) {
      EXPECT_NE(f.status, FileStatus::Unknown) << f.name;
      checked += f.status == FileStatus::Checked ? 1 : 0;
    }
    // At least 50 files must be fully checked, so the test cannot pass on a package whose files
    // were only listed.
    EXPECT_GE(checked, 50u) << "mês " << month;
  }
}

TEST(Layouts, AFolderIsReadWhoeverMadeIt) {
  testing::TempFolder folder;
  // This row carries the date 2012-13-01, whose month is 13; exactly one finding is expected, and
  // it must name DTLEI.
  std::ofstream(folder / "LeiAto.TXT", std::ios::binary) << "3101|1|3101|103|21|12|2012|2012-13-01||2013|\r\n";
  std::ofstream(folder / "ReversaoDesativacaoContaBancaria.txt", std::ios::binary) << "qualquer coisa\r\n";
  std::ofstream(folder / "notas.txt", std::ios::binary) << "anotações\r\n";
  // Only three of the four files are listed, so the XML log is not taken as a package file.
  std::ofstream(folder / "ERROLOG_CAD.XML", std::ios::binary) << "<x/>";
  const records::PackageCheck check = records::checkPackage(folder.path());
  ASSERT_EQ(check.files.size(), 3u);
  EXPECT_EQ(check.files[0].name, "LeiAto.TXT");
  EXPECT_EQ(check.files[0].status, FileStatus::Checked);
  ASSERT_EQ(check.files[0].check.findings.size(), 1u);
  EXPECT_EQ(check.files[0].check.findings[0].fieldName, "DTLEI");
  EXPECT_EQ(check.files[1].status, FileStatus::LayoutNotDeclared);
  EXPECT_EQ(check.files[2].status, FileStatus::Unknown);
  // Only the DTLEI finding counts as a problem; the undeclared layout and the unknown file add
  // nothing.
  EXPECT_EQ(check.problems(), 1u);
  // A folder that does not exist throws rather than giving an empty check.
  EXPECT_THROW(records::checkPackage(folder / "nao-existe"), FileError);
}

}  // namespace
}  // namespace quirana
