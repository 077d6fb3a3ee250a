// A data packet read as a dataset: each value typed by its field's type, so
// that its text form is the one a database column of that type gives
// (dates dd/mm/yyyy, decimals with ","), and rows in an index order.
#pragma once

#include <string>

#include "common/data_packet.hpp"
#include "database/dataset.hpp"

namespace quirana {

// Types: "date" (yyyymmdd) and "dateTime"/"SQLdateTime" (yyyymmddThh:mm:ss...)
// become dates, "i1"/"i2"/"i4"/"i8"/"ui1"/"ui2"/"ui4" integers, "r8" doubles,
// "fixed"/"fixedFMT"/"bcd" exact decimals, "boolean" booleans, any other
// type text. With `indexField` (a field name, without regard to case) the
// rows come in ascending order of that field, nulls first, equal keys in
// file order. A value its type cannot read raises DataPacketError.
db::Dataset packetDataset(const DataPacket& packet, const std::string& indexField = {});

}  // namespace quirana
