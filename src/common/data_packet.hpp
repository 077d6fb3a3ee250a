// The client-dataset XML data packet: the layout of the error logs and of the
// data files that registers keep. DATAPACKET Version="2.0", METADATA/FIELDS
// with one FIELD (attrname, fieldtype, WIDTH) per column, then ROWDATA with one
// ROW per record whose values are attributes named after the fields.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quirana {

struct DataPacketField {
  std::string name;
  std::string type;  // "string", "i4", "date", "time" ...
  int width = 0;     // 0: no WIDTH attribute
  bool operator==(const DataPacketField&) const = default;
};

// One value per field, in field order; nullopt is a null value (no attribute).
using DataPacketRow = std::vector<std::optional<std::string>>;

struct DataPacket {
  std::vector<DataPacketField> fields;
  std::vector<DataPacketRow> rows;
};

// A file or text that is not a readable data packet, or a file that cannot be
// written. what() is the Portuguese text shown to the user.
class DataPacketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// UTF-8 text with an XML declaration. Every character that an attribute value
// could lose (&, <, >, ", CR, LF, tab and other controls) is escaped.
std::string writeDataPacket(const DataPacket& packet);

// Reads our own packets and those of the old program: attributes in any
// order, numeric and named references, UTF-8 or Windows-1252 text (chosen by
// the encoding declaration; without one, text that is not valid UTF-8 is
// taken as Windows-1252). Row attributes that name no field are ignored.
DataPacket parseDataPacket(std::string_view xml);

// Writes the bytes to a new file in the target's folder, then renames it over
// the target, so a failed write never destroys the previous file.
void replaceFile(const std::filesystem::path& target, std::string_view bytes);

void saveDataPacket(const DataPacket& packet, const std::filesystem::path& path);
DataPacket loadDataPacket(const std::filesystem::path& path);

}  // namespace quirana
