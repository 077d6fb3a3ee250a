/*
 * Tests packetDataset, which turns a DataPacket of typed fields and rows of optional text into a
 * db::Dataset. Values read back formatted as database values are: dd/mm/yyyy dates, decimal commas
 * and NULL for a missing value. An optional field name sorts the rows by that field. Text that
 * cannot be read for its field type raises DataPacketError.
 */
#include "database/packet_dataset.hpp"

#include <gtest/gtest.h>

namespace quirana {
namespace {

DataPacket sample() {
  DataPacket p;
  p.fields = {
      {"Nome", "string", 10}, {"Ordem", "i4", 0}, {"Dia", "dateTime", 0}, {"Valor", "fixed", 0}, {"Medida", "r8", 0}};
  // The date fields mix full timestamps with a bare "20121231"; a midnight time renders as the
  // date alone. "1.5E3" in an r8 field reads as 1500.
  p.rows = {{"b", "10", "20130305T00:00:00000", "1234.50", "0.1"},
            {"a", "9", "20130304T13:45:10000", "-0.5", "1.5E3"},
            {"c", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
            {"d", "9", "20121231", "0", "2"}};
  return p;
}

TEST(PacketDataset, ValuesReadAsTheDatabaseWouldShowThem) {
  db::Dataset ds = packetDataset(sample());
  ASSERT_EQ(ds.size(), 4u);
  EXPECT_EQ(ds.at(0, "dia").asString(), "05/03/2013");
  EXPECT_EQ(ds.at(1, "DIA").asString(), "04/03/2013 13:45:10");
  EXPECT_EQ(ds.at(0, "VALOR").asString(), "1234,5");
  EXPECT_EQ(ds.at(1, "VALOR").asString(), "-0,5");
  EXPECT_EQ(ds.at(0, "MEDIDA").asString(), "0,1");
  EXPECT_EQ(ds.at(1, "MEDIDA").asString(), "1500");
  EXPECT_EQ(ds.at(0, "ORDEM").asInt(), 10);
  EXPECT_TRUE(ds.at(2, "ORDEM").isNull());
}

// Numbers by value, nulls first, equal keys in file order.
TEST(PacketDataset, IndexOrder) {
  const auto names = [](const db::Dataset& ds) {
    std::string s;
    for (size_t r = 0; r < ds.size(); ++r) s += ds.at(r, "NOME").asString();
    return s;
  };
  // Sorting is by numeric value with NULL first. "c" leads, the two 9s keep file order as "a" then
  // "d", and 10 comes last.
  EXPECT_EQ(names(packetDataset(sample(), "ordem")), "cadb");
  // Dates sort chronologically: NULL, then 31/12/2012, 04/03/2013 and 05/03/2013.
  EXPECT_EQ(names(packetDataset(sample(), "DIA")), "cdab");
  // The sort field is matched ignoring case, but an unknown name throws.
  EXPECT_THROW(packetDataset(sample(), "Ausente"), DataPacketError);
}

TEST(PacketDataset, UnreadableValues) {
  // A dashed date, an impossible date, comma decimals and non-numeric text must all throw rather
  // than read as NULL.
  for (const auto& [type, text] : std::vector<std::pair<std::string, std::string>>{
           {"date", "2013-03-05"}, {"date", "20130231"}, {"i4", "1,5"}, {"r8", "1,5"}, {"fixed", "x"}}) {
    DataPacket p;
    p.fields = {{"Campo", type, 0}};
    p.rows = {{text}};
    EXPECT_THROW(packetDataset(p), DataPacketError) << type << " " << text;
  }
}

}  // namespace
}  // namespace quirana
