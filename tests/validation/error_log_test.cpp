/*
 * Tests ErrorLog, which records entries with ARQUIVO, LINHA, DESCRICAO, RESOLVER, DATA and HORA
 * stamped by an injected clock and saves or loads them as a DATAPACKET XML file. It also tests
 * TMSG's scoped log target and the table of log modules. Helpers make a temporary folder, read and
 * write raw bytes, and build text from pieces that XML escaping or line-end handling could alter.
 * The cases cover round trips, cutting to field widths in characters, the exact saved layout,
 * reading Windows-1252 packets, failures that leave the log and the old file unchanged, and
 * logging that stops on a flag.
 */
#include "validation/error_log.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

#include "common/data_packet.hpp"
#include "common/text.hpp"
#include "validation/modules.hpp"
#include "validation/tmsg.hpp"

namespace quirana {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Creates a unique folder under the system temp directory and removes it, with everything inside,
// on destruction.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quirana-errorlog-XXXXXX").string();
    // mkdtemp replaces the XXXXXX suffix inside the buffer it is given, so the writable data() of
    // pattern is passed.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes, so encodings and line ends are compared exactly.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view bytes) {
  // The temporary stream is flushed and closed at the end of the statement, before the file is
  // read back.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> folderNames(const fs::path& folder) {
  std::vector<std::string> names;
  // Sorting makes the comparison independent of the directory's iteration order.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Returns a clock that gives the same moment on every reading, so each entry's DATA and HORA are
// known in advance.
LocalClock fixedClock(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  return [=] { return LocalMoment{year{y} / m / d, hours{hh} + minutes{mm} + seconds{ss}}; };
}

// A clock that moves one second and one day per reading.
LocalClock movingClock() {
  // The shared pointer lets every copy of the clock advance one counter.
  auto tick = std::make_shared<int>(0);
  return [tick] {
    const int t = (*tick)++;
    // Reading t gives 2013-01-01 plus t mod 700 days and (t*37) mod 86400 seconds; for example,
    // t=3 gives 2013-01-04 at 00:01:51.
    return LocalMoment{sys_days{year{2013} / 1 / 1} + days{t % 700}, seconds{(t * 37) % 86400}};
  };
}

// Pieces that XML or a careless reader could change.
const std::vector<std::string> kPieces = {
    "ação ", "Ç", "\r", "\r\r", "\n", "\r\n", "\"", "'", "<", ">", "&", "&amp;", "&#13;", "]]>", "\t", "  ",
    "€", "–", "日本", "ERRO 691: ", "REGRA 5025: ", "MÓDULO CONTAS - CADASTRO DE OBRAS", "(123/2013)", "x"};

// A linear congruential step picks each piece from the bits above 16, so the same seed and count
// always give the same text.
std::string mixedText(unsigned seed, size_t pieces) {
  std::string text;
  for (size_t i = 0; i < pieces; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += kPieces[(seed >> 16) % kPieces.size()];
  }
  return text;
}

TEST(ErrorLog, TenThousandMessagesSurviveSaveAndLoad) {
  TempFolder folder;
  ErrorLog log(movingClock());
  for (int i = 0; i < 10000; ++i) {
    // Every thousandth message has 5000 pieces, far more than the description width, so it gets
    // cut; the others have 20 to 79 pieces.
    const size_t length = i % 1000 == 0 ? 5000 : 20 + i % 60;
    // Every third entry has a negative LINHA, so the round trip must keep the sign.
    log.Log(mixedText(i + 7, 3), mixedText(i, length), mixedText(i + 13, 15 + i % 30), i % 3 == 0 ? -i : i);
  }
  const fs::path file = folder.path() / "ERROLOG_PLA.XML";
  log.save(file);

  ErrorLog loaded;
  loaded.load(file);
  ASSERT_EQ(loaded.size(), log.size());
  for (size_t i = 0; i < log.size(); ++i) ASSERT_EQ(loaded.entries()[i], log.entries()[i]) << "entry " << i;
  // Entry 0 is one of the long ones, so after cutting its description is exactly TEXT_WIDTH
  // characters.
  EXPECT_EQ(charLength(log.entries()[0].DESCRICAO), ErrorLog::TEXT_WIDTH);
  // Only the target remains, so saving leaves no temporary file beside it.
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"ERROLOG_PLA.XML"});
}

TEST(ErrorLog, TextsAreStoredCutToTheFieldWidthsInCharacters) {
  ErrorLog log(fixedClock(2013, 3, 15, 14, 5, 9));
  const std::string arquivo = std::string(45, 'a') + "çãõéíóú";  // 52 characters
  log.Log(arquivo, std::string(4999, 'd') + "ção", std::string(5001, 'r'), 7);
  const ErrorLogEntry& e = log.entries().at(0);
  // Widths count characters, not bytes: ARQUIVO keeps 45+5=50, DESCRICAO keeps 4999 d plus ç for
  // 5000, and 5001 r become 5000, so no multibyte character is split.
  EXPECT_EQ(e.ARQUIVO, std::string(45, 'a') + "çãõéí");
  EXPECT_EQ(e.DESCRICAO, std::string(4999, 'd') + "ç");
  EXPECT_EQ(e.RESOLVER, std::string(5000, 'r'));
  EXPECT_EQ(e.LINHA, 7);
  EXPECT_EQ(e.DATA, year{2013} / 3 / 15);
  EXPECT_EQ(e.HORA, hours{14} + minutes{5} + seconds{9});
}

TEST(ErrorLog, SavedFileIsTheDataPacketLayout) {
  TempFolder folder;
  ErrorLog log(fixedClock(2013, 3, 5, 8, 7, 6));
  // The quotes, ampersand, angle brackets, CR and LF must come out escaped in the attributes, CR
  // as &#13; and LF as &#10;, while Ó stays as UTF-8 text.
  log.Log("PessoaAM", "ERRO 691: \"A\" & <B>\rfim", "MÓDULO CONTAS\n", 3);
  log.save(folder.path() / "a.xml");
  // DATA is written as YYYYMMDD and HORA as HH:MM:SS, with one ROW per text line.
  EXPECT_EQ(readFile(folder.path() / "a.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
            "<FIELD attrname=\"ARQUIVO\" fieldtype=\"string\" WIDTH=\"50\"/>"
            "<FIELD attrname=\"LINHA\" fieldtype=\"i4\"/>"
            "<FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" WIDTH=\"5000\"/>"
            "<FIELD attrname=\"RESOLVER\" fieldtype=\"string\" WIDTH=\"5000\"/>"
            "<FIELD attrname=\"DATA\" fieldtype=\"date\"/>"
            "<FIELD attrname=\"HORA\" fieldtype=\"time\"/>"
            "</FIELDS><PARAMS/></METADATA><ROWDATA>\n"
            "<ROW ARQUIVO=\"PessoaAM\" LINHA=\"3\" DESCRICAO=\"ERRO 691: &quot;A&quot; &amp; &lt;B&gt;&#13;fim\" "
            "RESOLVER=\"MÓDULO CONTAS&#10;\" DATA=\"20130305\" HORA=\"08:07:06\"/>\n"
            "</ROWDATA></DATAPACKET>\n");
}

TEST(ErrorLog, AnEmptyRunStillSavesTheFieldDefinitions) {
  TempFolder folder;
  const fs::path file = folder.path() / "ERROLOG_CAD.XML";
  ErrorLog log;
  log.save(file);
  const DataPacket packet = loadDataPacket(file);
  // The six FIELD definitions are written even when there are no rows.
  EXPECT_EQ(packet.fields.size(), 6u);
  EXPECT_TRUE(packet.rows.empty());

  ErrorLog loaded(fixedClock(2013, 1, 1, 0, 0, 0));
  loaded.Log("X", "old", "", 1);
  // Loading replaces the contents: the entry logged before is gone.
  loaded.load(file);
  EXPECT_TRUE(loaded.empty());
}

TEST(ErrorLog, ReadsPacketsOfTheOldProgram) {
  struct Case {
    const char* name;
    std::string xml;
  };
  // Windows-1252 bytes without an encoding declaration, attributes in another
  // order, single quotes, times with milliseconds, the change-log attributes.
  const std::string oldRow =
      "<ROW RowState=\"4\" HORA=\"14:05:09000\" LINHA=\"12\" DATA=\"20130315\" "
      "RESOLVER='M\xD3" "DULO&#13;(1)' DESCRICAO=\"REGRA 5025: n\xE3o &#233; &#150; &quot;x&quot;\" "
      "ARQUIVO=\"Empenho\"/>";
  const std::string fields =
      "<METADATA><FIELDS><FIELD attrname=\"ARQUIVO\" fieldtype=\"string\" WIDTH=\"50\"/>"
      "<FIELD attrname=\"LINHA\" fieldtype=\"i4\"/><FIELD attrname=\"DESCRICAO\" fieldtype=\"string\" "
      "WIDTH=\"5000\"/><FIELD attrname=\"RESOLVER\" fieldtype=\"string\" WIDTH=\"5000\"/>"
      "<FIELD attrname=\"DATA\" fieldtype=\"date\"/><FIELD attrname=\"HORA\" fieldtype=\"time\"/></FIELDS>"
      "<PARAMS CHANGE_LOG=\"1 0 4\" LCID=\"1046\"/></METADATA>";
  const std::vector<Case> cases = {
      {"no declaration", "<DATAPACKET Version=\"2.0\">" + fields + "<ROWDATA>" + oldRow + "</ROWDATA></DATAPACKET>"},
      {"declared windows-1252",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!-- saved --><DATAPACKET Version=\"2.0\">\r\n" +
           fields + "\r\n<ROWDATA>\r\n" + oldRow + "\r\n</ROWDATA>\r\n</DATAPACKET>\r\n"},
      {"standalone declaration", "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">" +
                                     fields + "<ROWDATA>" + oldRow + "</ROWDATA></DATAPACKET>"},
  };
  // Each variant gets its own folder and a fresh log, and SCOPED_TRACE names it on failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    writeFile(folder.path() / "old.xml", c.xml);
    ErrorLog log;
    log.load(folder.path() / "old.xml");
    ASSERT_EQ(log.size(), 1u);
    const ErrorLogEntry& e = log.entries()[0];
    EXPECT_EQ(e.ARQUIVO, "Empenho");
    EXPECT_EQ(e.LINHA, 12);
    // RowState and the PARAMS attributes are ignored, and &#150; reads as the dash shown here.
    EXPECT_EQ(e.DESCRICAO, "REGRA 5025: não é – \"x\"");
    EXPECT_EQ(e.RESOLVER, "MÓDULO\r(1)");
    EXPECT_EQ(e.DATA, year{2013} / 3 / 15);
    EXPECT_EQ(e.HORA, hours{14} + minutes{5} + seconds{9});
  }
}

TEST(ErrorLog, NullValuesLoadAsEmpty) {
  TempFolder folder;
  ErrorLog log(fixedClock(2013, 3, 5, 8, 7, 6));
  log.save(folder.path() / "empty.xml");
  std::string xml = readFile(folder.path() / "empty.xml");
  // Inserts a row with only ARQUIVO right after the ROWDATA text line; 10 is the length of
  // "<ROWDATA>\n".
  xml.replace(xml.find("<ROWDATA>\n") + 10, 0, "<ROW ARQUIVO=\"Orgao\"/>\n");
  writeFile(folder.path() / "one.xml", xml);
  log.load(folder.path() / "one.xml");
  ASSERT_EQ(log.size(), 1u);
  // Missing attributes load as empty strings, LINHA 0 and a default date and time.
  EXPECT_EQ(log.entries()[0], (ErrorLogEntry{"Orgao", 0, "", "", {}, {}}));
}

TEST(ErrorLog, AnUnreadableFileRaisesAndKeepsTheEntries) {
  // Builds a valid empty packet once, as the base that the broken cases alter.
  const std::string good = [] {
    TempFolder folder;
    ErrorLog empty;
    empty.save(folder.path() / "x.xml");
    return readFile(folder.path() / "x.xml");
  }();
  auto withRow = [&](const std::string& row) {
    std::string xml = good;
    xml.replace(xml.find("<ROWDATA>\n") + 10, 0, row);
    return xml;
  };
  // Each case is unreadable for a different reason, from plain text to a packet that defines only
  // ARQUIVO.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not xml", "ARQUIVO|LINHA\r\n"},
      {"other root", "<?xml version=\"1.0\"?><TABLE/>"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"unknown reference", withRow("<ROW ARQUIVO=\"a&nbsp;b\"/>")},
      {"bad date", withRow("<ROW DATA=\"2013-03-15\"/>")},
      {"impossible date", withRow("<ROW DATA=\"20130230\"/>")},
      {"bad time", withRow("<ROW HORA=\"25:00:00\"/>")},
      {"bad line", withRow("<ROW LINHA=\"12a\"/>")},
      {"missing field", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"ARQUIVO\" "
                        "fieldtype=\"string\" WIDTH=\"50\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>"},
  };
  for (const auto& [name, xml] : cases) {
    SCOPED_TRACE(name);
    TempFolder folder;
    writeFile(folder.path() / "bad.xml", xml);
    ErrorLog log(fixedClock(2013, 1, 2, 3, 4, 5));
    log.Log("Kept", "d", "r", 1);
    const auto before = log.entries();
    try {
      log.load(folder.path() / "bad.xml");
      // Reaching this point means that load accepted the file.
      ADD_FAILURE() << "no error";
    } catch (const DataPacketError& e) {
      // The error text must name the file that failed.
      EXPECT_NE(std::string(e.what()).find("bad.xml"), std::string::npos) << e.what();
    }
    // A failed load leaves the entry logged before it in place.
    EXPECT_EQ(log.entries(), before);
  }
}

TEST(ErrorLog, FailedSavesRaiseAndLeaveTheOldFile) {
  TempFolder folder;
  ErrorLog log(movingClock());
  // 200 entries of hundreds of pieces each make a file far larger than the 4096-byte limit set
  // below.
  for (int i = 0; i < 200; ++i) log.Log("Empenho", mixedText(i, 400), mixedText(i + 1, 200), i + 1);

  // The parent of the target is a regular file.
  writeFile(folder.path() / "plain", "x");
  try {
    log.save(folder.path() / "plain" / "ERROLOG_CON.XML");
    ADD_FAILURE() << "no error";
  } catch (const DataPacketError& e) {
    // rfind at position 0 checks that the message starts with this prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Não foi possível gravar o arquivo \"" +
                                              (folder.path() / "plain" / "ERROLOG_CON.XML").string() + "\": ",
                                          0),
              0u)
        << e.what();
  }

  // The target name is taken by a folder: the rename fails.
  fs::create_directories(folder.path() / "ERROLOG_TES.XML" / "inside");
  EXPECT_THROW(log.save(folder.path() / "ERROLOG_TES.XML"), DataPacketError);
  // The folder that blocks the name must survive intact.
  EXPECT_TRUE(fs::is_directory(folder.path() / "ERROLOG_TES.XML" / "inside"));

  // The disk fills up while writing (a file-size limit stands in for it).
  const fs::path old = folder.path() / "ERROLOG_CON.XML";
  ErrorLog previous(fixedClock(2013, 2, 1, 9, 0, 0));
  previous.Log("PlanoContabil", "ERRO 1: anterior", "", 1);
  previous.save(old);
  const std::string oldBytes = readFile(old);
  // Lowering the soft file-size limit and ignoring SIGXFSZ makes a write past 4096 bytes fail with
  // an error instead of ending the process.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  bool raised = false;
  try {
    log.save(old);
  } catch (const DataPacketError&) {
    raised = true;
  }
  // The limit and the handler are restored before any expectation, so later saves write normally.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  // The old file keeps its exact bytes after the failed save.
  EXPECT_EQ(readFile(old), oldBytes);

  // No temporary file is left behind by any of the failures.
  EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"ERROLOG_CON.XML", "ERROLOG_TES.XML", "plain"}));

  // And a save that works replaces the old file.
  log.save(old);
  ErrorLog reloaded;
  reloaded.load(old);
  EXPECT_EQ(reloaded.entries(), log.entries());
}

TEST(ErrorLog, TheGeneratorsLogRecordsNothingOnceStopped) {
  ErrorLog log(fixedClock(2013, 3, 15, 10, 0, 0));
  std::atomic<bool> stop{false};
  EXPECT_TRUE(log.LogUnlessStopped(&stop, "Empenho", "ERRO 1: a", "r", 1));
  // A null stop pointer is treated as never stopped.
  EXPECT_TRUE(log.LogUnlessStopped(nullptr, "Empenho", "ERRO 1: b", "r", 2));
  stop = true;
  // Once the flag is set, the call returns false and records nothing.
  EXPECT_FALSE(log.LogUnlessStopped(&stop, "Empenho", "ERRO 1: c", "r", 3));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log.entries()[1].DESCRICAO, "ERRO 1: b");
}

TEST(ErrorLog, ResetEmptiesTheLogAndRepeatedMessagesAreKept) {
  ErrorLog log(fixedClock(2013, 3, 15, 10, 0, 0));
  log.Log("Empenho", "ERRO 1: a", "r", 4);
  // Identical messages are not merged.
  log.Log("Empenho", "ERRO 1: a", "r", 4);
  EXPECT_EQ(log.size(), 2u);
  log.reset();
  EXPECT_TRUE(log.empty());
}

TEST(TMSG, LogAppendsToTheLogOfTheRunningModule) {
  ErrorLog outer(fixedClock(2013, 3, 15, 10, 0, 0));
  ErrorLog inner(fixedClock(2013, 3, 15, 11, 0, 0));
  // With no LogTarget active, TMSG::Log throws std::logic_error.
  EXPECT_THROW(TMSG::Log("Orgao", "x", "y", 1), std::logic_error);
  {
    TMSG::LogTarget run(outer);
    TMSG::Log("Orgao", "ERRO 5: a", "r", 1);
    {
      // The nested target takes over inside its scope, and the outer one is used again once it
      // ends.
      TMSG::LogTarget nested(inner);
      TMSG::Log("Unidade", "ERRO 6: b", "r", 2);
    }
    TMSG::Log("Orgao", "ERRO 7: c", "r", 3);
  }
  EXPECT_THROW(TMSG::Log("Orgao", "x", "y", 1), std::logic_error);
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer.entries()[1].DESCRICAO, "ERRO 7: c");
  ASSERT_EQ(inner.size(), 1u);
  // HORA of 11:00 shows that the entry was stamped by inner's clock.
  EXPECT_EQ(inner.entries()[0], (ErrorLogEntry{"Unidade", 2, "ERRO 6: b", "r", year{2013} / 3 / 15, hours{11}}));
}

TEST(LogModules, FilesProducersAndMenu) {
  std::string files, daily, checker;
  for (const LogModule& m : kLogModules) {
    files += m.logFile() + " ";
    if (m.daily) daily += std::string(m.code) + " ";
    if (m.checker) checker += std::string(m.code) + " ";
    // Every module is expected to be monthly.
    EXPECT_TRUE(m.monthly);
  }
  EXPECT_EQ(files,
            "ERROLOG_CAD.XML ERROLOG_PLA.XML ERROLOG_CON.XML ERROLOG_TES.XML ERROLOG_PAT.XML ERROLOG_OBR.XML "
            "ERROLOG_CTR.XML ERROLOG_INT.XML ERROLOG_FOL.XML ERROLOG_TRB.XML ERROLOG_LIC.XML ");
  EXPECT_EQ(daily, "CAD PLA CON LIC ");
  EXPECT_EQ(checker, "CAD PLA CON TES PAT OBR LIC ");

  std::string menu;
  // Looks each menu item up by its module code; value() throws if a code is not found, and the
  // menu order puts LIC after CON and leaves out FOL and TRB.
  for (const ErrorLogMenuItem& item : kErrorLogMenu) menu += findLogModule(item.module).value().logFile() + " ";
  EXPECT_EQ(menu,
            "ERROLOG_CAD.XML ERROLOG_PLA.XML ERROLOG_CON.XML ERROLOG_LIC.XML ERROLOG_TES.XML ERROLOG_PAT.XML "
            "ERROLOG_OBR.XML ERROLOG_CTR.XML ERROLOG_INT.XML ");
  // An unknown code gives an empty optional.
  EXPECT_FALSE(findLogModule("XYZ").has_value());
}

}  // namespace
}  // namespace quirana
