#include "common/json.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "common/sha256.hpp"
#include "support/json_reader.hpp"
#include "support/temp_folder.hpp"

namespace quirana {
namespace {

using testing::JsonReader;

TEST(Json, TextComesBackAsWrittenWhateverItHolds) {
  const std::string texts[] = {
      "CÂMARA MUNICIPAL DE SÃO JOÃO D'OESTE — Ação nº 1",
      "aspas \" e barra \\ e /",
      "linha 1\rlinha 2\nfim\ttab",
      std::string("nulo \0 e sino \x07", 14),
      "",
  };
  JsonWriter json;
  json.beginArray();
  for (const std::string& t : texts) json.value(t);
  json.endArray();
  const testing::Json doc = JsonReader::parse(json.text());
  ASSERT_EQ(doc.arr().size(), std::size(texts));
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(doc[i].str(), texts[i]) << i;
  // Accented letters stay UTF-8 bytes, not escapes.
  EXPECT_NE(json.text().find("CÂMARA"), std::string::npos);
}

TEST(Json, InvalidUtf8BecomesTheReplacementCharacter) {
  // A Windows-1252 "Ç" that never went through the conversion, and a cut sequence at the end.
  EXPECT_EQ(jsonString("A\xC7\xC3O"), "\"A\xEF\xBF\xBD\xEF\xBF\xBDO\"");
  EXPECT_EQ(jsonString("fim\xC3"), "\"fim\xEF\xBF\xBD\"");
  EXPECT_EQ(jsonString("\xEF\xBF\xBD"), "\"\xEF\xBF\xBD\"");
}

TEST(Json, NestedContainersMembersAndScalars) {
  JsonWriter json;
  json.beginObject().member("nome", "Ação").member("linhas", uint64_t{1} << 40).member("saldo", -5);
  json.key("vazio").beginArray().endArray();
  json.key("objeto").beginObject().endObject();
  json.key("lista").beginArray().beginObject().member("ok", true).endObject().null().endArray();
  json.endObject();
  const std::string text = json.text();
  ASSERT_EQ(text.back(), '\n');
  const testing::Json doc = JsonReader::parse(text);
  EXPECT_EQ(doc["nome"].str(), "Ação");
  EXPECT_EQ(doc["saldo"].num(), -5);
  EXPECT_TRUE(doc["vazio"].arr().empty());
  EXPECT_TRUE(doc["objeto"].obj().empty());
  EXPECT_TRUE(doc["lista"][0]["ok"].boolean());
  EXPECT_TRUE(doc["lista"][1].isNull());
  EXPECT_NE(text.find("\"linhas\": 1099511627776"), std::string::npos);
}

TEST(Sha256, FileReadInPiecesGivesTheDigestOfItsBytes) {
  testing::TempFolder folder;
  // Sizes around the block and the read buffer.
  for (const size_t size : {size_t{0}, size_t{55}, size_t{64}, size_t{65536}, size_t{200001}}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    const auto file = folder / "f.bin";
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_EQ(toHex(sha256OfFile(file)), toHex(sha256(bytes))) << size;
  }
  EXPECT_THROW(sha256OfFile(folder / "nao-existe.txt"), std::exception);
}

}  // namespace
}  // namespace quirana
