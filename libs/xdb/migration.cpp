/*
 * Turns one schema step into a record and stamps it with the SHA-384 digest of its SQL, which
 * sql_checksum computes in one OpenSSL call.
 */
#include "xdb/migration.h"

#include <openssl/evp.h>

#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace xdb {

sqlite::Checksum sql_checksum(std::string_view sql) {
  sqlite::Checksum digest {};
  unsigned int length = 0;
  // EVP_Digest returns 1 on success and stores the digest's size, 48 bytes for SHA-384, in length.
  if (EVP_Digest(sql.data(), sql.size(), digest.data(), &length, EVP_sha384(), nullptr) != 1 ||
      length != digest.size()) {
    xstd::panic("SHA-384 digest failed");
  }
  return digest;
}

MigrationRecord make_migration(std::int64_t version, std::string_view description, std::string sql) {
  XLOG_DEBUG("xdb::migration", "version={}, description={}, sql={}", version, description, sql);
  MigrationRecord record;
  record.version = version;
  record.description = description;
  record.kind = sqlite::MigrationKind::Simple;
  // Must run before the next line moves sql away.
  record.checksum = sql_checksum(sql);
  record.sql = std::move(sql);
  record.no_tx = false;
  return record;
}

}  // namespace xdb
