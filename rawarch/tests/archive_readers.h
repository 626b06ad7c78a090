// What the archive tests read back: an archive's tables through SQLite opened read-only, the
// output of outside programs (GDAL's ogrinfo, the GeoPackage validator), and files as bytes.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::rawarch::test {

using Rows = std::vector<std::vector<std::string>>;

// The rows of a query, each value as text ("NULL" for none), on the archive opened read-only.
inline Rows query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path);
  }
  Rows rows;
  char* message = nullptr;
  const int rc = sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int n, char** values, char**) {
        std::vector<std::string> row;
        for (int i = 0; i < n; ++i) row.emplace_back(values[i] != nullptr ? values[i] : "NULL");
        static_cast<Rows*>(out)->push_back(row);
        return 0;
      },
      &rows, &message);
  const std::string error = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + error);
  return rows;
}

inline std::string single(const std::string& path, const std::string& sql) {
  const Rows rows = query(path, sql);
  return rows.empty() || rows[0].empty() ? "" : rows[0][0];
}

// Everything the archive holds but the times of change, as one text.
inline std::string dump(const std::string& path) {
  std::string text;
  for (const char* sql :
       {"SELECT name, sha256, size, first_utc, last_utc FROM logs ORDER BY fid",
        "SELECT fid, hex(geom), utc, log, fix, sats_used, sats_tracked, pdop, hdop, vdop, height, "
        "speed, course, error_estimate FROM epochs ORDER BY fid",
        "SELECT fid, hex(geom), log, first_utc, last_utc, points FROM tracks ORDER BY fid",
        "SELECT * FROM rtree_epochs_geom ORDER BY id",
        "SELECT * FROM rtree_tracks_geom ORDER BY id",
        "SELECT table_name, data_type, min_x, min_y, max_x, max_y, srs_id FROM gpkg_contents "
        "ORDER BY table_name",
        "SELECT type, name, sql FROM sqlite_master ORDER BY name"}) {
    for (const auto& row : query(path, sql)) {
      for (const std::string& v : row) text += v + "|";
      text += "\n";
    }
    text += "--\n";
  }
  return text;
}

struct CommandOutput {
  int status = -1;
  std::string out;  // standard output and standard error
};

inline CommandOutput command(const std::string& line) {
  CommandOutput result;
  std::FILE* pipe = popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool have_program(const std::string& name) {
  return command("command -v " + name).status == 0;
}

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qx::rawarch::test
