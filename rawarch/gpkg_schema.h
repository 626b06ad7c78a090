// The SQL of the archive's GeoPackage: the core tables, the three SRS rows, the layers and the
// R-tree index with its triggers, and the SQL functions those triggers call. Only fixed names go
// into this text; every value is bound as a parameter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace qx::rawarch {

inline constexpr int kApplicationId = 0x47504B47;  // "GPKG"
inline constexpr int kUserVersion = 10300;         // GeoPackage 1.3.0
inline constexpr int kWgs84 = 4326;

// The GeoPackage's own tables and SRS rows, made where they are missing.
std::string_view core_tables_sql();

// The archive's tables: "logs", and the layers "epochs" and "tracks" with their R-tree index,
// each with its rows in gpkg_contents (and gpkg_geometry_columns, gpkg_extensions).
std::optional<std::string> archive_table_sql(std::string_view table);

// The archive's tables in the order they are made.
inline constexpr std::string_view kArchiveTables[] = {"logs", "epochs", "tracks"};

// The R-tree index's trigger on inserts into `layer` (epochs or tracks), dropped while a log's
// rows are loaded and made again after its index is loaded in one statement.
std::string insert_trigger_sql(std::string_view layer);

// ST_IsEmpty, ST_MinX, ST_MaxX, ST_MinY and ST_MaxY over GeoPackage geometry blobs, which the
// index's triggers call and SQLite does not have. False when they cannot be registered.
bool register_geometry_functions(sqlite3* db);

}  // namespace qx::rawarch
