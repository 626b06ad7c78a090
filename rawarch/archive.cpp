/*
 * Stores scanned receiver logs in a GeoPackage, an SQLite database with a layer of epochs, a layer
 * of tracks and a table of the logs themselves. Opening checks that the file is new or already of
 * this kind, switches it to a write-ahead log and creates the tables it lacks. Adding a log is one
 * transaction: its digest decides whether there is work, rows of an earlier version are deleted,
 * then the epochs and tracks go in, tied to the log by its file name. The helpers throw SqlError
 * on a failed call; the two public entry points catch it, roll back and return it as text.
 */
#include "archive.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "gpkg_binary.h"
#include "gpkg_schema.h"

namespace qx::rawarch {

namespace {

constexpr int kPollMs = 10;

// Steady rather than wall time, so setting the system clock neither shortens nor stretches a wait
// for a lock.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A failed SQLite call, with its message.
struct SqlError {
  int code;
  std::string message;
};

// The message of a failed call; a failed read or write names the system's reason too ("disk I/O
// error (File too large)").
SqlError error_of(sqlite3* db, int code) {
  // The message and the system error belong to the connection's latest failure, so both are read
  // before another call on it can replace them.
  std::string message = sqlite3_errmsg(db);
  const int system = sqlite3_system_errno(db);
  // The low byte is the primary code; the constructor of Archive turns extended codes on. A failed
  // write, for instance, comes as 778, and 778 & 0xFF is 10, SQLITE_IOERR.
  if (((code & 0xFF) == SQLITE_IOERR || (code & 0xFF) == SQLITE_FULL) && system != 0)
    message += std::string(" (") + std::strerror(system) + ")";
  return SqlError{code, message};
}

// One prepared statement; every value is bound, never written into the text.
class Statement {
 public:
  // The length is passed along, so the text needs no terminating null. When this throws the
  // destructor does not run, but a failed prepare leaves no statement to free.
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK)
      fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, std::int64_t v) { return check(sqlite3_bind_int64(stmt_, i, v)); }
  Statement& bind(int i, double v) { return check(sqlite3_bind_double(stmt_, i, v)); }
  // SQLITE_STATIC means SQLite keeps the pointer and makes no copy: the text must stay alive and
  // unchanged until the statement has run. The blob overload has the same rule.
  Statement& bind(int i, std::string_view v) {
    return check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()),
                                   SQLITE_STATIC));
  }
  Statement& bind(int i, const Blob& v) {
    return check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()),
                                   SQLITE_STATIC));
  }
  Statement& bind_null(int i) { return check(sqlite3_bind_null(stmt_, i)); }
  // A missing value becomes SQL NULL; a present one goes to the overload for its type.
  template <typename T>
  Statement& bind(int i, const std::optional<T>& v) {
    return v ? bind(i, *v) : bind_null(i);
  }

  // True while there is a row to read.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(rc);
    return false;
  }
  // For statements whose rows do not matter. The reset lets the statement run again but keeps its
  // bindings, so a loop must bind each parameter anew or the previous row's value, perhaps a
  // dangling pointer, is used.
  void run() {
    step();
    sqlite3_reset(stmt_);
  }
  void reset() { sqlite3_reset(stmt_); }

  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  // NULL reads as an empty string. The text is copied because SQLite's pointer dies with the next
  // step, reset or finalize.
  std::string text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p));
  }

 private:
  Statement& check(int rc) {
    if (rc != SQLITE_OK) fail(rc);
    return *this;
  }
  // Without a code it asks the connection for its latest one, as the constructor needs.
  [[noreturn]] void fail(int rc = 0) { throw error_of(db_, rc != 0 ? rc : sqlite3_errcode(db_)); }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, std::string_view sql) {
  // sqlite3_exec wants a terminated string, which a view does not promise. It runs several
  // statements in one text.
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return;
  // The same message is read again from the connection by error_of, so this copy is only freed.
  sqlite3_free(message);
  throw error_of(db, rc);
}

std::int64_t single_integer(sqlite3* db, std::string_view sql) {
  Statement s(db, sql);
  return s.step() ? s.integer(0) : 0;
}

bool has_table(sqlite3* db, std::string_view table) {
  Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  s.bind(1, table);
  return s.step();
}

// GeoPackage DATETIME text.
std::optional<std::string> datetime(const std::optional<UtcTime>& t) {
  if (!t) return std::nullopt;
  char text[32];
  // Fixed width, so the texts sort in time order: 5 March 2024, 7:08:09.045 gives
  // 2024-03-05T07:08:09.045Z.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t->year, t->month,
                t->day, t->hour, t->minute, t->second, t->millisecond);
  return std::string(text);
}

std::string_view fix_text(FixKind kind) {
  switch (kind) {
    case FixKind::fix_2d: return "2d";
    case FixKind::fix_3d: return "3d";
    case FixKind::dead_reckoning: return "dr";
    case FixKind::none: break;
  }
  return "none";
}

// The bounds of a layer's new rows, to widen its extent in gpkg_contents.
struct Bounds {
  // Empty until the first point, so a layer without new rows does not pass for one at 0, 0.
  std::optional<Envelope> envelope;
  void add(double x, double y) {
    if (!envelope) {
      envelope = Envelope{x, x, y, y};
      return;
    }
    envelope->min_x = std::min(envelope->min_x, x);
    envelope->max_x = std::max(envelope->max_x, x);
    envelope->min_y = std::min(envelope->min_y, y);
    envelope->max_y = std::max(envelope->max_y, y);
  }
};

// The layer's new rows go in without the index's insert trigger; the index then takes them in
// one statement and the trigger comes back, all inside the log's transaction.
class LayerLoad {
 public:
  // Remembers the highest fid handed out so far, so that finish() can tell the new rows apart:
  // with seq at 120, three inserts get 121 to 123 and "fid > 120" finds just them. A layer that
  // never had a row has no entry and starts from 0. Needs an open transaction, so that a failure
  // brings the dropped trigger back.
  LayerLoad(sqlite3* db, std::string_view layer) : db_(db), layer_(layer) {
    Statement seq(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1");
    seq.bind(1, layer);
    if (seq.step()) first_fid_ = seq.integer(0);
    exec(db, "DROP TRIGGER rtree_" + layer_ + "_geom_insert");
  }

  // Call once, after the last insert: rows added between the index statement and the trigger's
  // return would be in the layer but not in its index.
  void finish(const Bounds& bounds) {
    Statement index(db_, "INSERT INTO rtree_" + layer_ + "_geom SELECT fid, ST_MinX(geom), "
                         "ST_MaxX(geom), ST_MinY(geom), ST_MaxY(geom) FROM " + layer_ +
                         " WHERE fid > ?1 AND geom NOT NULL AND NOT ST_IsEmpty(geom)");
    index.bind(1, first_fid_).run();
    exec(db_, insert_trigger_sql(layer_));
    // SQL's two-argument min() and max() give NULL when either side is NULL, hence the coalesce.
    // Stored 8.5 and new 8.2 give 8.2; with nothing stored the new value is taken; with nothing
    // new the stored one stays.
    Statement contents(db_, R"SQL(
      UPDATE gpkg_contents SET last_change = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'),
        min_x = coalesce(min(min_x, ?1), ?1, min_x), max_x = coalesce(max(max_x, ?2), ?2, max_x),
        min_y = coalesce(min(min_y, ?3), ?3, min_y), max_y = coalesce(max(max_y, ?4), ?4, max_y)
      WHERE table_name = ?5)SQL");
    if (bounds.envelope) {
      contents.bind(1, bounds.envelope->min_x).bind(2, bounds.envelope->max_x);
      contents.bind(3, bounds.envelope->min_y).bind(4, bounds.envelope->max_y);
    } else {
      // No new rows: the extent stays as it was, though last_change still moves.
      contents.bind_null(1).bind_null(2).bind_null(3).bind_null(4);
    }
    contents.bind(5, std::string_view(layer_)).run();
  }

 private:
  sqlite3* db_;
  std::string layer_;
  std::int64_t first_fid_ = 0;
};

void insert_epochs(sqlite3* db, const std::string& key, const LogScan& scan,
                   const ArchiveOptions& options) {
  LayerLoad load(db, "epochs");
  Statement insert(db, "INSERT INTO epochs (geom, utc, log, fix, sats_used, sats_tracked, pdop, "
                       "hdop, vdop, height, speed, course, error_estimate) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  Bounds bounds;
  Blob blob;
  std::uint64_t rows = 0;
  for (const EpochRow& e : scan.epochs) {
    // x is the longitude and y the latitude, here and in the bounds.
    point_blob(e.longitude_deg, e.latitude_deg, kWgs84, blob);
    bounds.add(e.longitude_deg, e.latitude_deg);
    // Must live until run(), since the binding only points into it.
    const std::optional<std::string> utc = datetime(e.utc);
    insert.bind(1, blob).bind(2, utc).bind(3, std::string_view(key)).bind(4, fix_text(e.fix));
    insert.bind(5, std::int64_t{e.fix_sats}).bind(6, std::int64_t{e.tracked});
    // The dilutions come in hundredths: 145 is stored as 1.45.
    insert.bind(7, e.pdop / 100.0).bind(8, e.hdop / 100.0).bind(9, e.vdop / 100.0);
    insert.bind(10, e.height_m).bind(11, e.speed_ms).bind(12, e.course_deg);
    insert.bind(13, std::int64_t{e.error_estimate});
    insert.run();
    // Counts from 1, after the row is in but before the commit, so a reported row can still be
    // rolled back.
    if (options.on_row) options.on_row(++rows);
  }
  load.finish(bounds);
}

void insert_tracks(sqlite3* db, const std::string& key, const LogScan& scan) {
  LayerLoad load(db, "tracks");
  Statement insert(db, "INSERT INTO tracks (geom, log, first_utc, last_utc, points) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)");
  Bounds bounds;
  Blob blob;
  for (const TrackRow& t : scan.tracks) {
    line_blob(t.points, kWgs84, blob);
    // Each vertex counts, not just the ends, since a track may bulge beyond them.
    for (const auto& p : t.points) bounds.add(p[0], p[1]);
    const std::optional<std::string> first = datetime(t.first_utc), last = datetime(t.last_utc);
    insert.bind(1, blob).bind(2, std::string_view(key)).bind(3, first).bind(4, last);
    insert.bind(5, static_cast<std::int64_t>(t.points.size()));
    insert.run();
  }
  load.finish(bounds);
}

// The log's row in `logs`: what the archive held of it before.
LogOutcome enter_log(sqlite3* db, const std::string& key, const LogScan& scan) {
  Statement known(db, "SELECT sha256 FROM logs WHERE name = ?1");
  known.bind(1, std::string_view(key));
  const std::optional<std::string> digest =
      known.step() ? std::optional<std::string>(known.text(0)) : std::nullopt;
  // An unknown log has no digest, which never equals a string, so it goes on as new. Equal digests
  // end here before anything is written.
  if (digest == scan.sha256) return LogOutcome::unchanged;
  const std::optional<std::string> first = datetime(scan.figures.first_utc);
  const std::optional<std::string> last = datetime(scan.figures.last_utc);
  if (digest) {
    // The old rows go before the callers insert the new ones under the same key; later, this would
    // delete those too.
    for (const char* sql :
         {"DELETE FROM epochs WHERE log = ?1", "DELETE FROM tracks WHERE log = ?1"})
      Statement(db, sql).bind(1, std::string_view(key)).run();
  }
  // Both texts number their parameters alike, ?1 the name to ?5 the last time, so one series of
  // binds serves either.
  Statement row(db, digest ? "UPDATE logs SET sha256 = ?2, size = ?3, first_utc = ?4, "
                             "last_utc = ?5 WHERE name = ?1"
                           : "INSERT INTO logs (name, sha256, size, first_utc, last_utc) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
  row.bind(1, std::string_view(key)).bind(2, std::string_view(scan.sha256));
  row.bind(3, static_cast<std::int64_t>(scan.figures.bytes)).bind(4, first).bind(5, last).run();
  exec(db, "UPDATE gpkg_contents SET last_change = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
           "WHERE table_name = 'logs'");
  return digest ? LogOutcome::replaced : LogOutcome::added;
}

void rollback(sqlite3* db) {
  // Autocommit is off only inside a transaction. BEGIN may have failed, or SQLite may have rolled
  // back by itself after a serious error; then there is nothing to undo.
  if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace

std::string log_key(const std::string& path) {
  // Both separators count on every platform: "logs/a/x.bin" gives "x.bin". Files of the same name
  // from different directories are therefore one log to the archive, the later replacing the
  // earlier if its content differs.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes over the connection and closes it at the end. SQLite holds `this` for the busy handler, so
// the object must stay at its address.
Archive::Archive(sqlite3* db, const ArchiveOptions& options) : db_(db), options_(options) {
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_handler(db_, &Archive::busy, this);
}

Archive::~Archive() {
  // Back to a single file when no one else has it open; otherwise it stays in WAL mode.
  sqlite3_busy_handler(db_, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
}

// SQLite calls this while another connection holds a lock: 0 gives up with SQLITE_BUSY, anything
// else tries again. Attempt 0 starts a new wait, so the clock restarts and on_lock_wait is called
// once per wait, even when the limit is 0.
int Archive::busy(void* self, int attempts) {
  auto* archive = static_cast<Archive*>(self);
  if (attempts == 0) {
    archive->wait_started_ms_ = now_ms();
    if (archive->options_.on_lock_wait) archive->options_.on_lock_wait();
  }
  if (now_ms() - archive->wait_started_ms_ >= archive->options_.lock_wait_ms) return 0;
  sqlite3_sleep(kPollMs);
  return 1;
}

namespace {

std::string describe(const SqlError& e, int lock_wait_ms) {
  if ((e.code & 0xFF) == SQLITE_BUSY || (e.code & 0xFF) == SQLITE_LOCKED)
  {
    char seconds[32];
    // %g drops needless zeros: 5000 ms reads "5 s", 2500 ms "2.5 s".
    std::snprintf(seconds, sizeof seconds, "%g", lock_wait_ms / 1000.0);
    return std::string("another program is writing to it; gave up after ") + seconds + " s";
  }
  return e.message;
}

}  // namespace

std::unique_ptr<Archive> Archive::open(const std::string& path, const ArchiveOptions& options,
                                       std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    // A failed open usually still leaves a handle to be closed; closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // From here the archive owns the connection, so every return below that does not hand it out
  // closes it.
  std::unique_ptr<Archive> archive(new Archive(db, options));
  try {
    // Comes before any write, because the index statements and triggers call these ST_ functions.
    if (!register_geometry_functions(db)) throw SqlError{SQLITE_ERROR, sqlite3_errmsg(db)};
    const std::int64_t application_id = single_integer(db, "PRAGMA application_id");
    // A file just created has no schema and an application id of 0, so it passes as empty. One
    // with tables must carry the GeoPackage id.
    const bool empty = single_integer(db, "SELECT count(*) FROM sqlite_master") == 0;
    if (application_id != kApplicationId && !empty) {
      error = "not a GeoPackage (an SQLite database of another kind); left as it is";
      return nullptr;
    }
    // SQLite does not call the busy handler for a change of journal mode: wait here alike.
    for (int attempts = 0;; ++attempts) {
      try {
        Statement mode(db, "PRAGMA journal_mode = WAL");
        if (!mode.step() || mode.text(0) != "wal")
          throw SqlError{SQLITE_ERROR, "cannot use a write-ahead log here"};
        break;
      } catch (const SqlError& e) {
        // The loop's counter plays the part of SQLite's own, so the time limit and the single
        // on_lock_wait call hold here too. Other errors leave at once.
        if ((e.code & 0xFF) != SQLITE_BUSY || busy(archive.get(), attempts) == 0) throw;
      }
    }
    // Takes the write lock at the start, so any waiting happens here. The table checks below then
    // run under it: of two programs opening a new file together, the second finds the tables made
    // by the first.
    exec(db, "BEGIN IMMEDIATE");
    if (empty) {
      exec(db, "PRAGMA application_id = " + std::to_string(kApplicationId));
      exec(db, "PRAGMA user_version = " + std::to_string(kUserVersion));
    }
    // Runs on every open, for an existing archive as well as a new one.
    exec(db, core_tables_sql());
    for (const std::string_view table : kArchiveTables)
      if (!has_table(db, table)) exec(db, *archive_table_sql(table));
    exec(db, "COMMIT");
  } catch (const SqlError& e) {
    rollback(db);
    error = (e.code & 0xFF) == SQLITE_NOTADB ? "not a GeoPackage (not an SQLite database); left "
                                               "as it is"
                                             : describe(e, options.lock_wait_ms);
    return nullptr;
  }
  return archive;
}

AddResult Archive::add_log(const std::string& name, const LogScan& scan) {
  AddResult result;
  const std::string key = log_key(name);
  try {
    exec(db_, "BEGIN IMMEDIATE");
    result.outcome = enter_log(db_, key, scan);
    if (result.outcome == LogOutcome::unchanged) {
      // Nothing was written; this only releases the write lock.
      exec(db_, "ROLLBACK");
      return result;
    }
    // Any failure from here on rolls back the whole log: its earlier rows, its digest and the
    // insert triggers are again as they were.
    insert_epochs(db_, key, scan, options_);
    insert_tracks(db_, key, scan);
    exec(db_, "COMMIT");
  } catch (const SqlError& e) {
    rollback(db_);
    result.outcome = LogOutcome::failed;
    result.error = describe(e, options_.lock_wait_ms);
    return result;
  }
  // The log is in the main file before the next one starts, so a reader needs no log file.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // The checkpoint's result is not looked at: the log is already committed, and a passive
  // checkpoint may leave pages behind while others are reading.
  return result;
}

}  // namespace qx::rawarch
