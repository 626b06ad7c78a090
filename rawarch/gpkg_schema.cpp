/*
 * Supplies the SQL scripts that build the archive's tables and the C functions which the scripts'
 * triggers call back into. A layer's script is its table text followed by two shared templates,
 * index and insert trigger, with the layer's name put in by with_layer. When a row changes, a
 * trigger hands the geometry blob to the ST_ functions, which pass it to read_blob and return one
 * side of its envelope for the R-tree. The scripts hold several statements each, so they must be
 * run to the end, and a connection needs register_geometry_functions before it writes to a layer.
 */
#include "gpkg_schema.h"

#include <sqlite3.h>

#include <optional>
#include <span>

#include "gpkg_binary.h"

namespace qx::rawarch {

namespace {

// gpkg_spatial_ref_sys, gpkg_contents, gpkg_geometry_columns and gpkg_extensions as the standard
// gives them, with the SRS rows every GeoPackage holds.
constexpr std::string_view kCore = R"SQL(
CREATE TABLE IF NOT EXISTS gpkg_spatial_ref_sys (
  srs_name TEXT NOT NULL,
  srs_id INTEGER NOT NULL PRIMARY KEY,
  organization TEXT NOT NULL,
  organization_coordsys_id INTEGER NOT NULL,
  definition TEXT NOT NULL,
  description TEXT
);
INSERT OR IGNORE INTO gpkg_spatial_ref_sys VALUES
  ('WGS 84 geodetic', 4326, 'EPSG', 4326,
   'GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,)SQL"
    R"SQL(AUTHORITY["EPSG","7030"]],AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0,)SQL"
    R"SQL(AUTHORITY["EPSG","8901"]],UNIT["degree",0.0174532925199433,)SQL"
    R"SQL(AUTHORITY["EPSG","9122"]],AXIS["Latitude",NORTH],AXIS["Longitude",EAST],)SQL"
    R"SQL(AUTHORITY["EPSG","4326"]]',
   'longitude/latitude coordinates in decimal degrees on the WGS 84 spheroid'),
  ('Undefined cartesian SRS', -1, 'NONE', -1, 'undefined',
   'undefined cartesian coordinate reference system'),
  ('Undefined geographic SRS', 0, 'NONE', 0, 'undefined',
   'undefined geographic coordinate reference system');
CREATE TABLE IF NOT EXISTS gpkg_contents (
  table_name TEXT NOT NULL PRIMARY KEY,
  data_type TEXT NOT NULL,
  identifier TEXT UNIQUE,
  description TEXT DEFAULT '',
  last_change DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  min_x DOUBLE,
  min_y DOUBLE,
  max_x DOUBLE,
  max_y DOUBLE,
  srs_id INTEGER,
  CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id)
);
CREATE TABLE IF NOT EXISTS gpkg_geometry_columns (
  table_name TEXT NOT NULL,
  column_name TEXT NOT NULL,
  geometry_type_name TEXT NOT NULL,
  srs_id INTEGER NOT NULL,
  z TINYINT NOT NULL,
  m TINYINT NOT NULL,
  CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name),
  CONSTRAINT uk_gc_table_name UNIQUE (table_name),
  CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES gpkg_contents(table_name),
  CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys (srs_id)
);
CREATE TABLE IF NOT EXISTS gpkg_extensions (
  table_name TEXT,
  column_name TEXT,
  extension_name TEXT NOT NULL,
  definition TEXT NOT NULL,
  scope TEXT NOT NULL,
  CONSTRAINT ge_tce UNIQUE (table_name, column_name, extension_name)
);
)SQL";

// Plain CREATE and INSERT, unlike the core tables, so this is for an archive without the table; a
// second run fails at the first statement. UNIQUE on name keeps one row per log. As an attributes
// table it has neither an SRS nor a row in gpkg_geometry_columns.
constexpr std::string_view kLogs = R"SQL(
CREATE TABLE logs (
  fid INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  sha256 TEXT NOT NULL,
  size INTEGER NOT NULL,
  first_utc DATETIME,
  last_utc DATETIME
);
INSERT INTO gpkg_contents (table_name, data_type, identifier, description)
  VALUES ('logs', 'attributes', 'logs', 'the raw logs in the archive');
)SQL";

// The row in gpkg_contents comes before the one in gpkg_geometry_columns, which refers to it by
// foreign key. The two zeros at the end say that geometries have no Z and no M. The index on log
// lets the rows of one log be found without reading the whole layer.
constexpr std::string_view kEpochs = R"SQL(
CREATE TABLE epochs (
  fid INTEGER PRIMARY KEY AUTOINCREMENT,
  geom POINT,
  utc DATETIME,
  log TEXT NOT NULL,
  fix TEXT NOT NULL,
  sats_used INTEGER NOT NULL,
  sats_tracked INTEGER NOT NULL,
  pdop REAL NOT NULL,
  hdop REAL NOT NULL,
  vdop REAL NOT NULL,
  height REAL,
  speed REAL,
  course REAL,
  error_estimate INTEGER NOT NULL
);
CREATE INDEX epochs_log ON epochs (log);
INSERT INTO gpkg_contents (table_name, data_type, identifier, description, srs_id)
  VALUES ('epochs', 'features', 'epochs', 'one point per epoch with a position', 4326);
INSERT INTO gpkg_geometry_columns VALUES ('epochs', 'geom', 'POINT', 4326, 0, 0);
)SQL";

// The same order and index as for epochs. The table name, the names in both gpkg_ rows and the
// name given to with_layer must agree, or the triggers and the registered layer part ways.
constexpr std::string_view kTracks = R"SQL(
CREATE TABLE tracks (
  fid INTEGER PRIMARY KEY AUTOINCREMENT,
  geom LINESTRING,
  log TEXT NOT NULL,
  first_utc DATETIME,
  last_utc DATETIME,
  points INTEGER NOT NULL
);
CREATE INDEX tracks_log ON tracks (log);
INSERT INTO gpkg_contents (table_name, data_type, identifier, description, srs_id)
  VALUES ('tracks', 'features', 'tracks', 'one line per run of the track', 4326);
INSERT INTO gpkg_geometry_columns VALUES ('tracks', 'geom', 'LINESTRING', 4326, 0, 0);
)SQL";

// The R-tree of a layer's geom column and its triggers but the insert trigger, as the
// standard's R-tree extension gives them; LAYER stands for the layer's name.
constexpr std::string_view kIndex = R"SQL(
INSERT INTO gpkg_extensions VALUES ('LAYER', 'geom', 'gpkg_rtree_index',
  'http://www.geopackage.org/spec120/#extension_rtree', 'write-only');
CREATE VIRTUAL TABLE rtree_LAYER_geom USING rtree(id, minx, maxx, miny, maxy);
CREATE TRIGGER rtree_LAYER_geom_update1 AFTER UPDATE OF geom ON LAYER
  WHEN OLD.fid = NEW.fid AND (NEW.geom NOTNULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  INSERT OR REPLACE INTO rtree_LAYER_geom VALUES (NEW.fid,
    ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
CREATE TRIGGER rtree_LAYER_geom_update2 AFTER UPDATE OF geom ON LAYER
  WHEN OLD.fid = NEW.fid AND (NEW.geom ISNULL OR ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_LAYER_geom WHERE id = OLD.fid;
END;
CREATE TRIGGER rtree_LAYER_geom_update3 AFTER UPDATE ON LAYER
  WHEN OLD.fid != NEW.fid AND (NEW.geom NOTNULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_LAYER_geom WHERE id = OLD.fid;
  INSERT OR REPLACE INTO rtree_LAYER_geom VALUES (NEW.fid,
    ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
CREATE TRIGGER rtree_LAYER_geom_update4 AFTER UPDATE ON LAYER
  WHEN OLD.fid != NEW.fid AND (NEW.geom ISNULL OR ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_LAYER_geom WHERE id IN (OLD.fid, NEW.fid);
END;
CREATE TRIGGER rtree_LAYER_geom_delete AFTER DELETE ON LAYER
  WHEN OLD.geom NOT NULL
BEGIN
  DELETE FROM rtree_LAYER_geom WHERE id = OLD.fid;
END;
)SQL";

// Kept apart from the other triggers so that it can be made again alone. It skips NULL and empty
// geometries, which have no envelope to index; REPLACE overwrites an index entry left under the
// same fid.
constexpr std::string_view kInsertTrigger = R"SQL(
CREATE TRIGGER rtree_LAYER_geom_insert AFTER INSERT ON LAYER
  WHEN (NEW.geom NOT NULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  INSERT OR REPLACE INTO rtree_LAYER_geom VALUES (NEW.fid,
    ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
)SQL";

// Puts the layer's name in place of each LAYER: with "epochs", rtree_LAYER_geom becomes
// rtree_epochs_geom. The match is case-sensitive, and the templates must not use the word in any
// other sense. Inserted names are not searched again.
std::string with_layer(std::string_view text, std::string_view layer) {
  std::string out;
  constexpr std::string_view kMark = "LAYER";
  std::size_t from = 0;
  // The 5 is the length of kMark; change both together.
  for (std::size_t at; (at = text.find(kMark, from)) != std::string_view::npos; from = at + 5) {
    out.append(text.substr(from, at - from));
    out.append(layer);
  }
  // The text after the last mark, or all of it when there is none.
  out.append(text.substr(from));
  return out;
}

// The order matters: a trigger can be made only on a table that exists, so the table's own script
// goes first.
std::string layer_sql(std::string_view table, std::string_view layer) {
  return std::string(table) + with_layer(kIndex, layer) + with_layer(kInsertTrigger, layer);
}

// None for anything but a blob, SQL NULL included, and for a blob that read_blob refuses.
std::optional<BlobInfo> blob_argument(sqlite3_value* value) {
  if (sqlite3_value_type(value) != SQLITE_BLOB) return std::nullopt;
  // The blob is fetched before its size, the order SQLite advises, since fetching may convert the
  // value. A zero-length blob comes as a null pointer with size 0, which read_blob turns down by
  // its length.
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_value_blob(value));
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
  return read_blob(std::span<const std::uint8_t>(data, size));
}

// An unreadable value gives NULL rather than 1. In the insert trigger NOT NULL is again NULL, so
// the condition does not hold and such a row stays out of the index.
void st_is_empty(sqlite3_context* context, int, sqlite3_value** argv) {
  const std::optional<BlobInfo> info = blob_argument(argv[0]);
  if (!info) {
    sqlite3_result_null(context);
    return;
  }
  sqlite3_result_int(context, info->empty ? 1 : 0);
}

// ST_MinX and the others: the blob's envelope's side, NULL for an empty or unreadable one.
template <double Envelope::*Side>
void st_side(sqlite3_context* context, int, sqlite3_value** argv) {
  const std::optional<BlobInfo> info = blob_argument(argv[0]);
  // Two ways to have no side: the blob was not readable, or it was but holds an empty geometry.
  if (!info || !info->envelope) {
    sqlite3_result_null(context);
    return;
  }
  sqlite3_result_double(context, (*info->envelope).*Side);
}

}  // namespace

// A view of a literal, valid for the life of the program; nobody has to free or copy it.
std::string_view core_tables_sql() { return kCore; }

// The names are those of kArchiveTables. A table added there needs a branch here too, or its
// script comes back as none.
std::optional<std::string> archive_table_sql(std::string_view table) {
  if (table == "logs") return std::string(kLogs);
  if (table == "epochs") return layer_sql(kEpochs, "epochs");
  if (table == "tracks") return layer_sql(kTracks, "tracks");
  return std::nullopt;
}

// Built from the same template as the full script, so a trigger made again is identical to the
// first one.
std::string insert_trigger_sql(std::string_view layer) { return with_layer(kInsertTrigger, layer); }

// SQLite keeps functions per connection and not in the file, so this is needed after each open. On
// a failure the functions registered before it stay in place.
bool register_geometry_functions(sqlite3* db) {
  using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
  struct Entry {
    const char* name;
    Function function;
  };
  // The names must match the calls in the trigger texts; each side is its own instance of st_side,
  // chosen at compile time.
  static constexpr Entry kFunctions[] = {
      {"ST_IsEmpty", st_is_empty},
      {"ST_MinX", st_side<&Envelope::min_x>},
      {"ST_MaxX", st_side<&Envelope::max_x>},
      {"ST_MinY", st_side<&Envelope::min_y>},
      {"ST_MaxY", st_side<&Envelope::max_y>},
  };
  // The result depends on the argument alone, hence deterministic. Innocuous lets triggers call
  // the functions even where the connection does not trust its schema.
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (const Entry& e : kFunctions) {
    // The 1 is the number of arguments; SQLite refuses other calls, so argv[0] is there in each
    // function.
    if (sqlite3_create_function_v2(db, e.name, 1, kFlags, nullptr, e.function, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
      return false;
  }
  return true;
}

}  // namespace qx::rawarch
