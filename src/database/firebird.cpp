/*
 * Wraps the Firebird client's object interface behind Connection and Transaction. Client loads the
 * client library once per file name and keeps its master, provider and utility interfaces, while
 * Status and guarded turn each failed call into Error with the database's text and first error
 * code. Statement prepares one SQL text in one transaction, binds Values into an input message
 * built from their kinds, and decodes output messages into Values, moving text between UTF-8 and
 * WIN1252. Connection::Impl runs every statement through call(), which counts running statements
 * for cancelling, and through inTransaction(), which starts and ends its own transaction when none
 * is given. A Transaction stays open until commit, rollback or destruction, and destruction rolls
 * it back.
 */
#include "database/firebird.hpp"

#include <firebird/Interface.h>
#include <fmt/format.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <langinfo.h>
#endif

#include <clocale>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <type_traits>

#include "config/config.hpp"
#include "common/text.hpp"

namespace quirana::db {

using namespace Firebird;

namespace {

// Used both for the connection's dialect and for every prepare and execute, so the two agree.
constexpr unsigned kDialect = 3;
// Set on each text parameter, whose bytes utf8ToCp1252 has already converted.
constexpr unsigned kCharsetWin1252 = 53;

// Checks only lead-byte patterns, lengths and continuation bytes; e.g. "\xC3\xA7" passes as one
// two-byte letter, while a lone "\xE7" fails, which sends describe's text through cp1252ToUtf8.
bool validUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Lead byte 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4; a stray continuation byte,
    // or 0xF8 and above, gives 0.
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Loads the client library by the configured name, searched where the
// system searches (the program folder first on Windows), and answers its
// entry point, or null when the library has none.
void* masterEntry(const std::string& file) {
#ifdef _WIN32
  // LoadLibraryW gets the wide form of the path built by utf8Path.
  const std::wstring name = utf8Path(file).wstring();
  HMODULE handle = ::LoadLibraryW(name.c_str());
  if (!handle) {
    const DWORD error = ::GetLastError();
    throw LibraryError(fmt::format("Não foi possível carregar a biblioteca cliente do Firebird \"{}\": {}", file,
                                   error == ERROR_MOD_NOT_FOUND ? "arquivo não encontrado"
                                                                : fmt::format("erro {} do sistema", error)));
  }
  // Null when the library exports no such entry; load() turns that into LibraryError.
  return reinterpret_cast<void*>(::GetProcAddress(handle, "fb_get_master_interface"));
#else
  // The client library turns a path into the system's encoding with the
  // process's character type: ours are UTF-8, so that must say UTF-8, or
  // a folder "Açúcar" cannot be named in the C locale.
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") setlocale(LC_CTYPE, "C.UTF-8");
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
  // rather than at its first call.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* why = dlerror();
    throw LibraryError(fmt::format("Não foi possível carregar a biblioteca cliente do Firebird \"{}\": {}", file,
                                   why ? why : "arquivo não encontrado"));
  }
  return dlsym(handle, "fb_get_master_interface");
#endif
}

}  // namespace

class Client {
 public:
  // One Client per resolved file name lives for the rest of the process, and the mutex lets
  // threads loading at the same time create it once. A blank setting falls back to "fbclient.dll"
  // before localLibraryName.
  static Client& load(const std::string& configured) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Client>> loaded;
    const std::string file = localLibraryName(trimBlanks(configured).empty() ? "fbclient.dll" : configured);
    std::lock_guard lock(mutex);
    // operator[] inserts an empty slot. A load that throws leaves the slot empty, so the next call
    // tries again.
    auto& slot = loaded[file];
    if (!slot) {
      auto getMaster = reinterpret_cast<IMaster* (*)()>(masterEntry(file));
      if (!getMaster)
        throw LibraryError(fmt::format("A biblioteca \"{}\" não é uma biblioteca cliente do Firebird 3 ou posterior", file));
      slot.reset(new Client(getMaster()));
    }
    return *slot;
  }

  IMaster* master;
  IProvider* provider;
  IUtil* util;

  // The database's message for a failed call, as UTF-8.
  std::string describe(const FbException& e) const {
    char buffer[4096];
    util->formatStatus(buffer, sizeof buffer, e.getStatus());
    // Paths in the message come back as they went, in UTF-8.
    std::string text = validUtf8(buffer) ? std::string(buffer) : cp1252ToUtf8(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

 private:
  explicit Client(IMaster* m) : master(m), provider(m->getDispatcher()), util(m->getUtilInterface()) {}
};

namespace {

// One status object per call site: ThrowStatusWrapper turns failures into
// FbException, which we turn into Error with the database's text.
class Status {
 public:
  // The raw status is disposed with the wrapper, so a Status must outlive every call it was passed
  // to.
  explicit Status(Client& c) : client_(c), raw_(c.master->getStatus()), wrapper_(raw_) {}
  ~Status() { raw_->dispose(); }
  // Overloading unary & lets calls pass &st as the wrapper pointer the interface expects.
  ThrowStatusWrapper* operator&() { return &wrapper_; }

 private:
  Client& client_;
  IStatus* raw_;
  ThrowStatusWrapper wrapper_;
};

// When errors[0] is isc_arg_gds, errors[1] is the engine's error code; otherwise the code is 0,
// which lockConflict never matches.
template <typename F>
auto guarded(Client& client, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const FbException& e) {
    const intptr_t* errors = e.getStatus()->getErrors();
    throw Error(client.describe(e), errors[0] == isc_arg_gds ? errors[1] : 0);
  }
}

// Builds the attachment block: dialect, WIN1252 as the connection's character set, UTF-8 file
// names, then user, password and role only when they are set. Creating a database also sets its
// character set, page size 8192 and forced writes off.
std::vector<unsigned char> connectionParameters(Client& client, const ConnectionSettings& s, bool creating) {
  Status st(client);
  IXpbBuilder* dpb = client.util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
  dpb->insertInt(&st, isc_dpb_sql_dialect, kDialect);
  dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
  // The path, and with it the other texts of the block, go in UTF-8 whatever
  // the connection's character set: a folder "Açúcar" must open.
  dpb->insertTag(&st, isc_dpb_utf8_filename);
  if (!s.user.empty()) dpb->insertString(&st, isc_dpb_user_name, s.user.c_str());
  if (!s.password.empty()) dpb->insertString(&st, isc_dpb_password, s.password.c_str());
  if (!s.role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, s.role.c_str());
  if (creating) {
    dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1252");
    dpb->insertInt(&st, isc_dpb_page_size, 8192);
    dpb->insertInt(&st, isc_dpb_force_write, 0);
  }
  const unsigned char* buffer = dpb->getBuffer(&st);
  // Copied out before dispose, since the buffer belongs to the builder.
  std::vector<unsigned char> out(buffer, buffer + dpb->getBufferLength(&st));
  dpb->dispose();
  return out;
}

// Both blocks ask for write access, read committed with record versions; they differ only in
// waiting for a lock or failing at once, which begin() picks from LockWait.
const unsigned char kTransactionParameters[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                isc_tpb_rec_version, isc_tpb_wait};
const unsigned char kNoWaitParameters[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                           isc_tpb_rec_version, isc_tpb_nowait};

}  // namespace

// True for a lock conflict, deadlock or update conflict code; false for errors that carry no code.
bool Error::lockConflict() const {
  return code_ == isc_lock_conflict || code_ == isc_deadlock || code_ == isc_update_conflict;
}

std::vector<std::string> splitScript(std::string_view script) {
  std::vector<std::string> out;
  std::string terminator = ";";
  std::string current;
  size_t i = 0;
  auto flush = [&] {
    const std::string_view t = trimBlanks(current);
    if (!t.empty()) {
      const std::string upper = asciiUpper(t);
      if (upper.rfind("SET TERM", 0) == 0) {
        // substr(8) drops "SET TERM"; e.g. "SET TERM ^" leaves "^".
        terminator = std::string(trimBlanks(t.substr(8)));
      } else {
        out.emplace_back(t);
      }
    }
    current.clear();
  };
  while (i < script.size()) {
    const char c = script[i];
    // The newline itself is kept; the next pass reads it as ordinary text.
    if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
      const size_t end = script.find("*/", i + 2);
      // An unclosed block comment takes the rest of the script.
      i = end == std::string_view::npos ? script.size() : end + 2;
      continue;
    }
    if (c == '\'' || c == '"') {
      // A doubled quote such as 'it''s' closes and reopens; both halves are appended, so the text
      // stays whole.
      const size_t end = script.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? script.size() : end + 1;
      current.append(script.substr(i, stop - i));
      i = stop;
      continue;
    }
    // "SET TERM x ;" is ended by the terminator in force before it.
    if (script.compare(i, terminator.size(), terminator) == 0) {
      flush();
      i += terminator.size();
      continue;
    }
    current += c;
    ++i;
  }
  // Text after the last terminator is still returned as a statement.
  flush();
  return out;
}

// A prepared statement bound to one transaction for one execution.
class Statement {
 public:
  // The SQL is converted to WIN1252 before prepare. bindParameters throws when the parameter count
  // does not match, after stmt_ is set, so the destructor still releases it.
  Statement(Client& client, IAttachment* att, ITransaction* tra, std::string_view sql, const Params& params)
      : attachment_(att), client_(client), tra_(tra) {
    Status st(client_);
    const std::string text = utf8ToCp1252(sql);
    stmt_ = att->prepare(&st, tra, static_cast<unsigned>(text.size()), text.c_str(), kDialect,
                         IStatement::PREPARE_PREFETCH_METADATA);
    bindParameters(params);
    outMeta_ = stmt_->getOutputMetadata(&st);
  }

  // Released in reverse of acquisition; a cursor left open by a fetch whose sink threw is released
  // here.
  ~Statement() {
    if (cursor_) cursor_->release();
    if (inMeta_) inMeta_->release();
    if (outMeta_) outMeta_->release();
    if (stmt_) stmt_->release();
  }

  // SELECT and SELECT FOR UPDATE open a cursor; anything else executes once and gives at most one
  // output row.
  bool isSelect() const {
    Status st(client_);
    const unsigned type = stmt_->getType(&st);
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
  }

  std::vector<std::string> columnNames() {
    Status st(client_);
    const unsigned n = outMeta_->getCount(&st);
    std::vector<std::string> names;
    names.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
      // The alias wins over the field name; a column with neither gets an empty name, which the
      // suffix step below also makes unique.
      std::string name = cp1252ToUtf8(outMeta_->getAlias(&st, i));
      if (name.empty()) name = cp1252ToUtf8(outMeta_->getField(&st, i));
      // Repeated names get a suffix so that every column stays reachable.
      std::string unique = name;
      // E.g. columns ID, ID, ID become ID, ID_1, ID_2. Case is ignored, so id and ID collide.
      for (int k = 1; std::find_if(names.begin(), names.end(), [&](const std::string& o) {
                        return iequals(o, unique);
                      }) != names.end();
           ++k)
        unique = name + "_" + std::to_string(k);
      names.push_back(unique);
    }
    return names;
  }

  // Calls `sink` with the value slots of each row; a sink that answers
  // false stops the fetch.
  template <typename Sink>
  void fetch(Sink&& sink) {
    Status st(client_);
    prepareOutput();
    // One output buffer serves every row, so the sink must take what it needs before it returns.
    std::vector<unsigned char> buffer(outMeta_->getMessageLength(&st));
    if (isSelect()) {
      cursor_ = stmt_->openCursor(&st, tra_, inMeta_, inBuffer_.data(), outMeta_, 0);
      while (cursor_->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
        // A sink answering bool can stop the cursor early; a void sink reads every row.
        if constexpr (std::is_same_v<decltype(sink(buffer.data())), bool>) {
          if (!sink(buffer.data())) break;
        } else {
          sink(buffer.data());
        }
      }
      cursor_->close(&st);
      cursor_ = nullptr;
    } else {
      stmt_->execute(&st, tra_, inMeta_, inBuffer_.data(), outMeta_, buffer.data());
      // A non-select with output columns hands its single row to the sink; with none, the sink is
      // not called.
      if (!columns_.empty()) sink(buffer.data());
    }
  }

  // Runs the statement again with other values of the same kinds.
  int64_t executeAgain(const Params& params) {
    bindParameters(params);
    return execute();
  }

  int64_t execute() {
    Status st(client_);
    // A select run through execute counts its rows by fetching them all.
    if (isSelect()) {
      int64_t rows = 0;
      fetch([&](const unsigned char*) { ++rows; });
      return rows;
    }
    prepareOutput();
    std::vector<unsigned char> buffer(outMeta_->getMessageLength(&st));
    stmt_->execute(&st, tra_, inMeta_, inBuffer_.data(), outMeta_, buffer.data());
    return static_cast<int64_t>(stmt_->getAffectedRecords(&st));
  }

  void decodeRow(const unsigned char* buffer, Value* out) {
    for (size_t i = 0; i < columns_.size(); ++i) out[i] = decode(columns_[i], buffer);
  }

  void decodeRow(const unsigned char* buffer, RowView& view, const std::vector<std::string>* names) {
    view.columns_ = names;
    view.values_.resize(columns_.size());
    decodeRow(buffer, view.values_.data());
  }

 private:
  struct Column {
    unsigned type;
    int scale;
    unsigned length;
    unsigned offset;
    unsigned nullOffset;
    int subType;
  };

  // Runs once per statement. "& ~1u" clears the type's low bit, the engine's nullable flag, so a
  // nullable column matches the same case below as a required one.
  void prepareOutput() {
    if (prepared_) return;
    prepared_ = true;
    Status st(client_);
    const unsigned n = outMeta_->getCount(&st);
    columns_.resize(n);
    for (unsigned i = 0; i < n; ++i) {
      columns_[i] = {outMeta_->getType(&st, i) & ~1u, outMeta_->getScale(&st, i), outMeta_->getLength(&st, i),
                     outMeta_->getOffset(&st, i), outMeta_->getNullOffset(&st, i), outMeta_->getSubType(&st, i)};
    }
  }

  // Pure ASCII is copied unchanged; one byte of 0x80 or above sends the whole field through
  // cp1252ToUtf8.
  static std::string text(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
      if (static_cast<unsigned char>(data[i]) >= 0x80) return cp1252ToUtf8(std::string_view(data, size));
    return std::string(data, size);
  }

  Value decode(const Column& c, const unsigned char* buffer) {
    // The null indicator is a short; non-zero means null and gives an empty Value.
    if (*reinterpret_cast<const short*>(buffer + c.nullOffset)) return {};
    const unsigned char* p = buffer + c.offset;
    auto integer = [&](int64_t v) -> Value {
      // Scaled integers become Decimals; e.g. 12345 stored with scale -2 becomes Decimal{12345,
      // 2}.
      if (c.scale == 0) return Value(v);
      return Value(quirana::Decimal{v, -c.scale});
    };
    switch (c.type) {
      case SQL_TEXT:
        // A fixed-width text keeps its padding: the full declared length is read.
        return Value(text(reinterpret_cast<const char*>(p), c.length));
      case SQL_VARYING: {
        // The data of a varying text starts after its two-byte length.
        const auto len = *reinterpret_cast<const unsigned short*>(p);
        return Value(text(reinterpret_cast<const char*>(p + 2), len));
      }
      case SQL_SHORT:
        return integer(*reinterpret_cast<const int16_t*>(p));
      case SQL_LONG:
        return integer(*reinterpret_cast<const int32_t*>(p));
      case SQL_INT64:
        return integer(*reinterpret_cast<const int64_t*>(p));
      case SQL_FLOAT:
        return Value(static_cast<double>(*reinterpret_cast<const float*>(p)));
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
        return Value(*reinterpret_cast<const double*>(p));
      case SQL_TYPE_DATE:
        return Value(decodeDate(*reinterpret_cast<const ISC_DATE*>(p)));
      case SQL_TYPE_TIME:
        return Value(decodeTime(*reinterpret_cast<const ISC_TIME*>(p)));
      case SQL_TIMESTAMP: {
        const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
        return Value(quirana::Timestamp{decodeDate(ts->timestamp_date), decodeTime(ts->timestamp_time)});
      }
      case SQL_BOOLEAN:
        return Value::boolean(*p != 0);
      case SQL_BLOB:
        // Sub-type 1 is text and goes through the same conversion as other text; other blobs stay
        // raw bytes.
        return readBlob(*reinterpret_cast<const ISC_QUAD*>(p), c.subType == 1);
      default:
        throw Error(fmt::format("Tipo de coluna não suportado: {}", c.type));
    }
  }

  quirana::Date decodeDate(ISC_DATE d) {
    unsigned y, m, day;
    client_.util->decodeDate(d, &y, &m, &day);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(day)};
  }

  quirana::Time decodeTime(ISC_TIME t) {
    unsigned h, m, s, f;
    client_.util->decodeTime(t, &h, &m, &s, &f);
    return {static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(f)};
  }

  Value readBlob(ISC_QUAD id, bool isText) {
    Status st(client_);
    // Read in chunks within the statement's transaction; RESULT_SEGMENT marks a segment larger
    // than the chunk, whose rest comes on the next call.
    IBlob* blob = attachment_->openBlob(&st, tra_, &id, 0, nullptr);
    std::string data;
    char chunk[32768];
    unsigned got = 0;
    for (;;) {
      const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
      if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
        data.append(chunk, got);
      else
        break;
    }
    blob->close(&st);
    return Value(isText ? text(data.data(), data.size()) : data);
  }

  // Starts from the statement's described input and sets each slot's type from the kind of the
  // given Value. A Null keeps the described type and only sets the null flag. Texts are converted
  // first, so their WIN1252 length sets the slot's length.
  void bindParameters(const Params& params) {
    Status st(client_);
    if (inMeta_) {
      inMeta_->release();
      inMeta_ = nullptr;
    }
    IMessageMetadata* described = stmt_->getInputMetadata(&st);
    const unsigned n = described->getCount(&st);
    // A count mismatch throws before anything is bound, with both counts in the message.
    if (n != params.size()) {
      described->release();
      throw Error(fmt::format("A instrução espera {} parâmetro(s), mas recebeu {}", n, params.size()));
    }
    IMetadataBuilder* builder = described->getBuilder(&st);
    described->release();
    std::vector<std::string> texts(n);
    for (unsigned i = 0; i < n; ++i) {
      const Value& v = params[i];
      switch (v.kind()) {
        case Value::Kind::Null:
          break;
        case Value::Kind::Integer:
          builder->setType(&st, i, SQL_INT64);
          builder->setLength(&st, i, 8);
          builder->setScale(&st, i, 0);
          break;
        case Value::Kind::Decimal:
          builder->setType(&st, i, SQL_INT64);
          builder->setLength(&st, i, 8);
          builder->setScale(&st, i, -v.asDecimal().scale);
          break;
        case Value::Kind::Double:
          builder->setType(&st, i, SQL_DOUBLE);
          builder->setLength(&st, i, 8);
          builder->setScale(&st, i, 0);
          break;
        case Value::Kind::Text:
          texts[i] = utf8ToCp1252(v.text());
          // A longer text is refused before the input message is built.
          if (texts[i].size() > 32765) throw Error("Texto longo demais para um parâmetro");
          builder->setType(&st, i, SQL_VARYING);
          // An empty text gets a slot of length 1; its two-byte prefix records 0.
          builder->setLength(&st, i, static_cast<unsigned>(std::max<size_t>(texts[i].size(), 1)));
          builder->setCharSet(&st, i, kCharsetWin1252);
          builder->setScale(&st, i, 0);
          break;
        case Value::Kind::Date:
          builder->setType(&st, i, SQL_TYPE_DATE);
          builder->setLength(&st, i, sizeof(ISC_DATE));
          builder->setScale(&st, i, 0);
          break;
        case Value::Kind::Time:
          builder->setType(&st, i, SQL_TYPE_TIME);
          builder->setLength(&st, i, sizeof(ISC_TIME));
          builder->setScale(&st, i, 0);
          break;
        case Value::Kind::Timestamp:
          builder->setType(&st, i, SQL_TIMESTAMP);
          builder->setLength(&st, i, sizeof(ISC_TIMESTAMP));
          builder->setScale(&st, i, 0);
          break;
        case Value::Kind::Boolean:
          builder->setType(&st, i, SQL_BOOLEAN);
          builder->setLength(&st, i, 1);
          builder->setScale(&st, i, 0);
          break;
      }
    }
    inMeta_ = builder->getMetadata(&st);
    builder->release();
    // At least one byte, so data() points somewhere even for a statement without parameters.
    inBuffer_.assign(std::max(inMeta_->getMessageLength(&st), 1u), 0);
    for (unsigned i = 0; i < n; ++i) {
      const Value& v = params[i];
      unsigned char* p = inBuffer_.data() + inMeta_->getOffset(&st, i);
      auto* null = reinterpret_cast<short*>(inBuffer_.data() + inMeta_->getNullOffset(&st, i));
      *null = v.isNull() ? -1 : 0;
      switch (v.kind()) {
        case Value::Kind::Null:
          break;
        case Value::Kind::Integer: {
          const int64_t x = v.asInt();
          std::memcpy(p, &x, 8);
          break;
        }
        case Value::Kind::Decimal: {
          // A Decimal goes as its scaled units, with its scale set on the slot above; e.g. 12.34
          // as units 1234 with scale -2.
          const int64_t x = v.asDecimal().units;
          std::memcpy(p, &x, 8);
          break;
        }
        case Value::Kind::Double: {
          const double x = v.asDouble();
          std::memcpy(p, &x, 8);
          break;
        }
        case Value::Kind::Text: {
          const auto len = static_cast<unsigned short>(texts[i].size());
          std::memcpy(p, &len, 2);
          std::memcpy(p + 2, texts[i].data(), len);
          break;
        }
        case Value::Kind::Date: {
          const auto d = v.asDate();
          const ISC_DATE x = client_.util->encodeDate(d.year, d.month, d.day);
          std::memcpy(p, &x, sizeof x);
          break;
        }
        case Value::Kind::Time: {
          const auto t = v.asTimestamp().time;
          const ISC_TIME x = client_.util->encodeTime(t.hour, t.minute, t.second, t.fraction);
          std::memcpy(p, &x, sizeof x);
          break;
        }
        case Value::Kind::Timestamp: {
          const auto t = v.asTimestamp();
          ISC_TIMESTAMP x;
          x.timestamp_date = client_.util->encodeDate(t.date.year, t.date.month, t.date.day);
          x.timestamp_time = client_.util->encodeTime(t.time.hour, t.time.minute, t.time.second, t.time.fraction);
          std::memcpy(p, &x, sizeof x);
          break;
        }
        case Value::Kind::Boolean:
          *p = v.asBool() ? 1 : 0;
          break;
      }
    }
  }

  IAttachment* attachment_;
  Client& client_;
  ITransaction* tra_;
  IStatement* stmt_ = nullptr;
  IMessageMetadata* inMeta_ = nullptr;
  IMessageMetadata* outMeta_ = nullptr;
  IResultSet* cursor_ = nullptr;
  std::vector<unsigned char> inBuffer_;
  std::vector<Column> columns_;
  bool prepared_ = false;
};

// ---------------------------------------------------------------------------

struct Connection::Impl {
  Client* client = nullptr;
  IAttachment* att = nullptr;
  std::string database;
  // A cancel stops the statement running and every one that starts until
  // resume(). The engine keeps a cancel that finds nothing running for the
  // next call, a rollback perhaps: it is sent only while a statement runs,
  // and cleared when that statement ends. Commits and rollbacks are never
  // stopped.
  std::mutex cancelMutex;
  // Number of call() bodies under way on this connection.
  int running = 0;
  // Set by cancel() and cleared by resume(); while it is set, every new call() raises a cancel at
  // once.
  bool stopping = false;
  // True once a cancel was raised and not yet cleared by the last running call ending.
  bool cancelSent = false;

  // When detach fails the attachment is released instead, so the destructor never throws.
  ~Impl() {
    if (att) {
      try {
        Status st(*client);
        att->detach(&st);
      } catch (const FbException&) {
        att->release();
      }
    }
  }

  // Every statement.
  template <typename F>
  auto call(F&& f) -> decltype(f()) {
    {
      std::lock_guard lock(cancelMutex);
      ++running;
      // raiseCancel does not throw here; the cancel reaches the statement once f() runs.
      if (stopping) raiseCancel();
    }
    // The guard runs callEnded on return and on any throw, keeping running balanced.
    struct Ended {
      Impl& c;
      ~Ended() { c.callEnded(); }
    } ended{*this};
    return guarded(*client, f);
  }

  void callEnded() {
    std::lock_guard lock(cancelMutex);
    // Only the last running statement clears a raised cancel, by disabling and re-enabling
    // cancelling, so the cancel cannot strike a later call such as a rollback.
    if (--running > 0 || !cancelSent) return;
    cancelSent = false;
    try {
      Status st(*client);
      att->cancelOperation(&st, fb_cancel_disable);
      att->cancelOperation(&st, fb_cancel_enable);
    } catch (const FbException&) {
    }
  }

  // Raises at once when a statement runs; otherwise stopping alone makes the next call raise it.
  void cancel() {
    std::lock_guard lock(cancelMutex);
    stopping = true;
    if (running > 0) raiseCancel();
  }

  void resume() {
    std::lock_guard lock(cancelMutex);
    stopping = false;
  }

  // Under cancelMutex, with a statement running.
  void raiseCancel() {
    if (!att) return;
    try {
      Status st(*client);
      att->cancelOperation(&st, fb_cancel_raise);
      cancelSent = true;
    } catch (const FbException&) {
    }
  }

  // Not run through call(), so starting, committing and rolling back are never cancelled.
  ITransaction* begin(LockWait wait = LockWait::Wait) {
    return guarded(*client, [&] {
      Status st(*client);
      return wait == LockWait::Wait
                 ? att->startTransaction(&st, sizeof kTransactionParameters, kTransactionParameters)
                 : att->startTransaction(&st, sizeof kNoWaitParameters, kNoWaitParameters);
    });
  }

  void finish(ITransaction* tra, bool commit) {
    guarded(*client, [&] {
      Status st(*client);
      if (commit)
        tra->commit(&st);
      else
        tra->rollback(&st);
    });
  }

  // Given a transaction, the work runs in it and the caller ends it. Otherwise one is started,
  // committed on success and rolled back on any throw, and a failing rollback is swallowed so the
  // first error propagates.
  template <typename Work>
  auto inTransaction(ITransaction* tra, Work&& work) -> decltype(work(tra)) {
    if (tra) return work(tra);
    ITransaction* own = begin();
    try {
      if constexpr (std::is_void_v<decltype(work(own))>) {
        work(own);
        finish(own, true);
      } else {
        auto result = work(own);
        finish(own, true);
        return result;
      }
    } catch (...) {
      try {
        finish(own, false);
      } catch (...) {
      }
      throw;
    }
  }

  Dataset query(ITransaction* tra, std::string_view sql, const Params& params) {
    return inTransaction(tra, [&](ITransaction* t) {
      return call([&] {
        Statement s(*client, att, t, sql, params);
        Dataset data(s.columnNames());
        const size_t width = data.columns().size();
        s.fetch([&](const unsigned char* buffer) {
          // A result without columns adds no rows; appendRowSlots gives the slots each row decodes
          // into.
          if (width) s.decodeRow(buffer, data.appendRowSlots());
        });
        return data;
      });
    });
  }

  int64_t execute(ITransaction* tra, std::string_view sql, const Params& params) {
    return inTransaction(tra, [&](ITransaction* t) {
      return call([&] {
        Statement s(*client, att, t, sql, params);
        return s.execute();
      });
    });
  }
};

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

// The library is loaded before the attach; a failed attach throws Error, and the Impl is dropped
// with no attachment.
Connection Connection::open(const ConnectionSettings& s) {
  Client& client = Client::load(s.library);
  auto impl = std::make_unique<Impl>();
  impl->client = &client;
  impl->database = s.database;
  const auto dpb = connectionParameters(client, s, false);
  impl->att = guarded(client, [&] {
    Status st(client);
    return client.provider->attachDatabase(&st, s.database.c_str(), static_cast<unsigned>(dpb.size()),
                                           dpb.data());
  });
  return Connection(std::move(impl));
}

// Like open, but creates the database file with the creation parameters.
Connection Connection::create(const ConnectionSettings& s) {
  Client& client = Client::load(s.library);
  auto impl = std::make_unique<Impl>();
  impl->client = &client;
  impl->database = s.database;
  const auto dpb = connectionParameters(client, s, true);
  impl->att = guarded(client, [&] {
    Status st(client);
    return client.provider->createDatabase(&st, s.database.c_str(), static_cast<unsigned>(dpb.size()),
                                           dpb.data());
  });
  return Connection(std::move(impl));
}

Dataset Connection::query(std::string_view sql, const Params& params) { return impl_->query(nullptr, sql, params); }

// One RowView serves every row: its values hold only until the callback returns, and the names
// live until the statement ends.
void Connection::forEach(std::string_view sql, const Params& params, const std::function<void(const RowView&)>& row) {
  impl_->inTransaction(nullptr, [&](ITransaction* t) {
    impl_->call([&] {
      Statement s(*impl_->client, impl_->att, t, sql, params);
      const std::vector<std::string> names = s.columnNames();
      RowView view;
      s.fetch([&](const unsigned char* buffer) {
        s.decodeRow(buffer, view, &names);
        row(view);
      });
    });
  });
}

// The dataset holds one row at a time through streamRowSlots; a callback answering false stops the
// fetch.
void Connection::stream(std::string_view sql, const Params& params, const std::function<bool(Dataset&)>& row) {
  impl_->inTransaction(nullptr, [&](ITransaction* t) {
    impl_->call([&] {
      Statement s(*impl_->client, impl_->att, t, sql, params);
      Dataset data(s.columnNames());
      const bool width = !data.columns().empty();
      s.fetch([&](const unsigned char* buffer) {
        // Rows of a zero-column result are skipped without calling the callback.
        if (!width) return true;
        s.decodeRow(buffer, data.streamRowSlots());
        return row(data);
      });
    });
  });
}

// Prepares the query once only to learn its width, then wraps it as a derived table with columns
// C1 to Cn and the same parameters; e.g. a 3-column query becomes SELECT COUNT(*) FROM (sql) AS
// COUNTED (C1, C2, C3).
int64_t Connection::countRows(std::string_view sql, const Params& params) {
  return impl_->inTransaction(nullptr, [&](ITransaction* t) {
    return impl_->call([&] {
      // A derived table needs a name for every column, and the query's own
      // may be missing or repeated: the count names them itself.
      size_t width = 0;
      {
        Statement s(*impl_->client, impl_->att, t, sql, params);
        width = s.columnNames().size();
      }
      std::string count = "SELECT COUNT(*) FROM (" + std::string(sql) + "\n) AS COUNTED (";
      for (size_t i = 0; i < width; ++i) count += (i ? ", C" : "C") + std::to_string(i + 1);
      count += ")";
      Statement s(*impl_->client, impl_->att, t, count, params);
      int64_t rows = 0;
      Value value;
      // The count has one column, so decoding into a single Value fits.
      s.fetch([&](const unsigned char* buffer) { s.decodeRow(buffer, &value); });
      rows = value.isNull() ? 0 : value.asInt();
      return rows;
    });
  });
}

int64_t Connection::execute(std::string_view sql, const Params& params) {
  return impl_->execute(nullptr, sql, params);
}

Value Connection::scalar(std::string_view sql, const Params& params) {
  Dataset d = query(sql, params);
  // No rows or no columns gives an empty Value; otherwise the first column of the first row.
  if (d.empty() || d.columns().empty()) return {};
  return d.at(0, size_t{0});
}

// Each statement runs and commits in its own transaction, so a failure stops the script with the
// earlier statements already committed; COMMIT lines are skipped for that reason.
void Connection::executeScript(std::string_view script) {
  for (const std::string& statement : splitScript(script)) {
    const std::string upper = asciiUpper(statement);
    if (upper == "COMMIT" || upper == "COMMIT WORK") continue;
    impl_->inTransaction(nullptr, [&](ITransaction* t) {
      impl_->call([&] {
        Status st(*impl_->client);
        const std::string text = utf8ToCp1252(statement);
        // Executed directly, without a Statement: no parameters are bound and no result is read.
        impl_->att->execute(&st, t, static_cast<unsigned>(text.size()), text.c_str(), kDialect, nullptr, nullptr,
                            nullptr, nullptr);
      });
    });
  }
}

// Parses the info reply as an item byte, a two-byte little-endian length, then a little-endian
// value; e.g. item, 2, 0, 5, 0 gives 5.
std::string Connection::odsVersion() {
  return guarded(*impl_->client, [&] {
    Status st(*impl_->client);
    const unsigned char items[] = {isc_info_ods_version, isc_info_ods_minor_version, isc_info_end};
    unsigned char buffer[64] = {};
    impl_->att->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
    int major = 0, minor = 0;
    for (const unsigned char* p = buffer; *p != isc_info_end && p < buffer + sizeof buffer;) {
      const unsigned char item = *p++;
      const int len = p[0] | (p[1] << 8);
      p += 2;
      int value = 0;
      for (int k = len - 1; k >= 0; --k) value = (value << 8) | p[k];
      p += len;
      if (item == isc_info_ods_version) major = value;
      if (item == isc_info_ods_minor_version) minor = value;
    }
    return fmt::format("{}.{}", major, minor);
  });
}

const std::string& Connection::database() const { return impl_->database; }

// On success the attachment is gone, and att is cleared so the Impl's destructor does not detach
// it.
void Connection::dropDatabase() {
  guarded(*impl_->client, [&] {
    Status st(*impl_->client);
    impl_->att->dropDatabase(&st);
    impl_->att = nullptr;
  });
}

// ---------------------------------------------------------------------------

struct Transaction::Impl {
  Connection::Impl* connection = nullptr;
  ITransaction* tra = nullptr;
  // The statement run last by executeRepeated, prepared once for its rows.
  std::string repeatedSql;
  // Prepared in this transaction, so it is released before commit, rollback or destruction ends
  // the transaction.
  std::unique_ptr<Statement> repeated;

  // A transaction still open here is rolled back; the repeated statement is released first.
  ~Impl() {
    repeated.reset();
    if (tra) {
      try {
        connection->finish(tra, false);
      } catch (...) {
      }
    }
  }
};

// The Transaction keeps a raw pointer to this connection's Impl, so the Connection must outlive
// it.
Transaction Connection::startTransaction(LockWait wait) {
  auto impl = std::make_unique<Transaction::Impl>();
  impl->connection = impl_.get();
  impl->tra = impl_->begin(wait);
  return Transaction(std::move(impl));
}

void Connection::cancelOperation() { impl_->cancel(); }

void Connection::resume() { impl_->resume(); }

Transaction::Transaction(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Transaction::Transaction(Transaction&&) noexcept = default;
Transaction& Transaction::operator=(Transaction&&) noexcept = default;
Transaction::~Transaction() = default;

// False after commit or rollback, and for a moved-from Transaction.
bool Transaction::active() const { return impl_ && impl_->tra; }

Dataset Transaction::query(std::string_view sql, const Params& params) {
  if (!active()) throw Error("Transação encerrada");
  return impl_->connection->query(impl_->tra, sql, params);
}

int64_t Transaction::execute(std::string_view sql, const Params& params) {
  if (!active()) throw Error("Transação encerrada");
  return impl_->connection->execute(impl_->tra, sql, params);
}

// The same SQL reuses the prepared statement with new values, and other SQL replaces it; e.g. 1000
// inserts with one text prepare once and rebind 999 times.
int64_t Transaction::executeRepeated(std::string_view sql, const Params& params) {
  if (!active()) throw Error("Transação encerrada");
  Connection::Impl& c = *impl_->connection;
  return c.call([&] {
    if (!impl_->repeated || impl_->repeatedSql != sql) {
      impl_->repeated.reset();
      impl_->repeated = std::make_unique<Statement>(*c.client, c.att, impl_->tra, sql, params);
      impl_->repeatedSql = std::string(sql);
      return impl_->repeated->execute();
    }
    return impl_->repeated->executeAgain(params);
  });
}

Value Transaction::scalar(std::string_view sql, const Params& params) {
  Dataset d = query(sql, params);
  if (d.empty() || d.columns().empty()) return {};
  return d.at(0, size_t{0});
}

void Transaction::commit() {
  if (!active()) throw Error("Transação encerrada");
  impl_->repeated.reset();
  ITransaction* t = impl_->tra;
  // Cleared before finish, so even a failed commit leaves the Transaction inactive and its
  // destructor does not roll back.
  impl_->tra = nullptr;
  impl_->connection->finish(t, true);
}

void Transaction::rollback() {
  // Unlike commit, a rollback on an ended transaction does nothing.
  if (!active()) return;
  impl_->repeated.reset();
  ITransaction* t = impl_->tra;
  impl_->tra = nullptr;
  impl_->connection->finish(t, false);
}

}  // namespace quirana::db
