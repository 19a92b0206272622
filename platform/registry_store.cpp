// SQLite registry store. Every write is one immediate transaction; WAL and a busy timeout let
// several processes use one database at once.
#include "platform/registry_store.h"

#include <locale.h>
#include <sqlite3.h>
#include <wctype.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/code_page.h"
#include "platform/debug_output.h"

namespace zintra {

namespace {

// The busy timeout handed to SQLite, in milliseconds; execute also uses it as its own limit when
// it retries busy answers by hand.
constexpr int kBusyTimeoutMs = 10000;

// Each name is kept twice: as given, and folded by foldRegistryName. UNIQUE(parent, folded) and
// the values' key (key, folded) therefore treat "Software" and "SOFTWARE" as one name. IF NOT
// EXISTS lets every open run this again without harm.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
    " folded TEXT NOT NULL, UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, folded));";

// Names the four roots. createKey stores each one as a row whose parent is 0. Any other handle
// gives nullptr, which createKey turns into key 0.
const char16_t* rootName(std::uint32_t root) {
    switch (root) {
        case reg::kClassesRoot:
            return u"HKEY_CLASSES_ROOT";
        case reg::kCurrentUser:
            return u"HKEY_CURRENT_USER";
        case reg::kLocalMachine:
            return u"HKEY_LOCAL_MACHINE";
        case reg::kUsers:
            return u"HKEY_USERS";
        default:
            return nullptr;
    }
}

// A prepared statement that finalises itself.
class Statement {
  public:
    // When preparing fails, SQLite leaves m_stmt null; callers check ok() before binding.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // Parameter indexes start at 1, to match the ?1, ?2 markers in the SQL.
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bind(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as the result of
        // utf16ToUtf8 can be bound.
        sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, std::span<const std::uint8_t> data) {
        // A zero-length blob must still be a blob, not NULL.
        sqlite3_bind_blob(m_stmt, i, data.empty() ? "" : static_cast<const void*>(data.data()),
                          static_cast<int>(data.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_stmt); }
    std::int64_t columnInt(int i) { return sqlite3_column_int64(m_stmt, i); }
    // The span points into SQLite's memory and stays valid only until the next step or finalize.
    // For a zero-length blob the pointer may be null, with size 0.
    std::span<const std::uint8_t> columnBlob(int i) {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, i));
        return {p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i))};
    }

  private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Rolls back unless committed, so an error in the middle of a write leaves nothing behind.
class WriteTransaction {
  public:
    explicit WriteTransaction(sqlite3* db) : m_db(db) {
        // IMMEDIATE takes the write lock at the start, so waiting on other writers happens here
        // under the busy timeout, not halfway through the writes.
        m_began = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteTransaction() {
        // This also runs after a failed COMMIT, because m_done stays false then.
        if (m_began && !m_done) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool began() const { return m_began; }
    bool commit() {
        m_done = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return m_done;
    }

  private:
    sqlite3* m_db;
    bool m_began = false;
    bool m_done = false;
};

}  // namespace

std::u16string foldRegistryName(std::u16string_view name) {
    // The locale is made once and shared by every call. If it cannot be made, utf8 is null and
    // non-ASCII characters pass unchanged.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::u16string folded(name);
    for (char16_t& c : folded) {
        // ASCII is folded by hand, whatever the locale. Each unit maps to exactly one unit, so the
        // length never changes; for example, u"SoftWare" gives u"software".
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        } else if (utf8 && (c < 0xD800 || c > 0xDFFF)) {
            c = static_cast<char16_t>(towlower_l(static_cast<wint_t>(c), utf8));
        }
    }
    return folded;
}

// Only the default location gets its folder made: a path given by ZINTRA_REGISTRY or a caller is
// used as given, and a missing folder there makes a store that fails every call.
RegistryStore::RegistryStore(const std::string& path) {
    // This is an exact string comparison: the same location spelled another way gets no folders
    // made.
    if (path == configPath()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        debugOutput("registry: cannot open " + path + "\n");
        // A failed open can still leave a handle, so it is closed. With m_db null, isOpen is false
        // and every method fails early.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // WAL lets readers in other processes go on while one of them writes.
    if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=FULL") ||
        !execute(kSchema)) {
        debugOutput("registry: cannot prepare " + path + "\n");
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

RegistryStore::~RegistryStore() {
    sqlite3_close(m_db);
}

// Setting up a fresh database races with another process doing the same, and SQLite does not
// always consult the busy handler for it (changing the journal mode, above all), so busy
// answers are retried here for as long as the busy timeout would wait.
bool RegistryStore::execute(const char* sql) {
    constexpr int kPauseMs = 5;
    // Retries every 5 ms until waited reaches 10000. That is about 2001 tries and some 10 s of
    // sleeping before giving up.
    for (int waited = 0;; waited += kPauseMs) {
        char* error = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
        const bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        // While a retry is still coming, the busy error is not reported; only the last failure is.
        if (rc != SQLITE_OK && !(busy && waited < kBusyTimeoutMs) && error)
            debugOutput(std::string("registry: ") + error + "\n");
        sqlite3_free(error);
        if (rc == SQLITE_OK) return true;
        if (!busy || waited >= kBusyTimeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
}

// Runs inside createKey's transaction and lock. A match on the folded name returns the existing
// row and keeps its stored spelling. On failure it returns 0.
RegistryKeyId RegistryStore::findOrCreateChild(RegistryKeyId parent, std::u16string_view name) {
    const std::string folded = utf16ToUtf8(foldRegistryName(name));
    {
        Statement find(m_db, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
        if (!find.ok()) return 0;
        find.bind(1, parent);
        find.bind(2, folded);
        if (find.step() == SQLITE_ROW) return find.columnInt(0);
    }
    Statement insert(m_db, "INSERT INTO reg_keys(parent, name, folded) VALUES(?1, ?2, ?3)");
    if (!insert.ok()) return 0;
    insert.bind(1, parent);
    insert.bind(2, utf16ToUtf8(name));
    insert.bind(3, folded);
    if (insert.step() != SQLITE_DONE) return 0;
    // The id of this connection's last insert. m_mutex keeps other threads from inserting in
    // between.
    return sqlite3_last_insert_rowid(m_db);
}

RegistryKeyId RegistryStore::createKey(std::uint32_t root, std::u16string_view path) {
    const char16_t* top = rootName(root);
    if (!top || !m_db) return 0;
    std::lock_guard lock(m_mutex);
    WriteTransaction transaction(m_db);
    if (!transaction.began()) return 0;
    // The root's own row is created the first time it is used.
    RegistryKeyId key = findOrCreateChild(0, top);
    while (key != 0 && !path.empty()) {
        const std::size_t cut = path.find(u'\\');
        const std::u16string_view part = path.substr(0, cut);
        path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
        // Empty parts are skipped. For example, u"\\A\\\\B\\" walks only A and then B. An empty
        // path returns the root's row itself.
        if (!part.empty()) key = findOrCreateChild(key, part);
    }
    // Returning here without a commit rolls back every row made so far, so a path is never left
    // half-created.
    if (key == 0 || !transaction.commit()) return 0;
    return key;
}

std::int32_t RegistryStore::setValue(RegistryKeyId key, std::u16string_view name, std::int32_t type,
                                     std::span<const std::uint8_t> data) {
    // Key 0 is checked before the store, so an invalid handle is reported even when the store is
    // closed.
    if (key == 0) return reg::kInvalidHandle;
    if (!m_db) return reg::kStoreFailed;
    std::lock_guard lock(m_mutex);
    WriteTransaction transaction(m_db);
    if (!transaction.began()) return reg::kStoreFailed;
    {
        // A name that is equal after folding replaces the stored spelling, type and data of the
        // old value.
        Statement upsert(m_db,
                         "INSERT INTO reg_values(key, name, folded, type, data)"
                         " VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key, folded) DO UPDATE"
                         " SET name = excluded.name, type = excluded.type, data = excluded.data");
        if (!upsert.ok()) return reg::kStoreFailed;
        upsert.bind(1, key);
        upsert.bind(2, utf16ToUtf8(name));
        upsert.bind(3, utf16ToUtf8(foldRegistryName(name)));
        upsert.bind(4, type);
        upsert.bindBlob(5, data);
        // An early return lets the transaction's destructor roll back. The block finalises the
        // statement before the commit.
        if (upsert.step() != SQLITE_DONE) return reg::kStoreFailed;
    }
    return transaction.commit() ? reg::kSuccess : reg::kStoreFailed;
}

// This reads without a transaction: it is a single SELECT under the lock.
std::int32_t RegistryStore::queryValue(RegistryKeyId key, std::u16string_view name,
                                       std::size_t bufferBytes, std::vector<std::uint8_t>& out,
                                       std::int32_t* type) {
    if (key == 0) return reg::kInvalidHandle;
    if (!m_db) return reg::kStoreFailed;
    std::lock_guard lock(m_mutex);
    Statement find(m_db, "SELECT type, data FROM reg_values WHERE key = ?1 AND folded = ?2");
    if (!find.ok()) return reg::kStoreFailed;
    find.bind(1, key);
    find.bind(2, utf16ToUtf8(foldRegistryName(name)));
    const int step = find.step();
    if (step == SQLITE_DONE) return reg::kNotFound;
    if (step != SQLITE_ROW) return reg::kStoreFailed;
    const std::span<const std::uint8_t> data = find.columnBlob(1);
    // Example: an 8-byte value with bufferBytes 4 gives kMoreData, leaving out and *type
    // untouched.
    if (data.size() > bufferBytes) return reg::kMoreData;
    out.assign(data.begin(), data.end());
    if (type) *type = static_cast<std::int32_t>(find.columnInt(0));
    return reg::kSuccess;
}

std::string RegistryStore::defaultPath() {
    // An empty ZINTRA_REGISTRY counts as unset.
    if (const char* explicitPath = std::getenv("ZINTRA_REGISTRY"); explicitPath && *explicitPath)
        return explicitPath;
    return configPath();
}

std::string RegistryStore::configPath() {
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // Without HOME, the path is relative to the working directory:
        // ./.config/zintra/registry.sqlite3.
        config = std::string(home && *home ? home : ".") + "/.config";
    }
    return config + "/zintra/registry.sqlite3";
}

}  // namespace zintra
