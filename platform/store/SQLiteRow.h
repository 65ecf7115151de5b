#pragma once
// Base of the row classes of the record layer. A row class names its table after itself
// and lists its properties once (name and member); the columns of a row are the table's
// columns in table order, the first being the integer primary key "primaryKey" and the
// others read from and written to the properties of the same names. Every row class uses
// the default database (SQLiteDatabase::defaultDatabase); without one nothing is found and
// nothing saved.
//
// A row class provides:
//   static constexpr std::string_view tableName();
//   static std::span<const Property> properties();

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ValueDecl.h"
#include "store/SQLiteDatabase.h"

namespace store {

template <class Derived>
class SQLiteRow : public foundation::Object {
  public:
    using Property = std::pair<std::string_view, foundation::Value Derived::*>;

    // 0 for a row that has not been stored yet.
    long long primaryKey() const { return primaryKey_; }

    // Inserts a row that did not come from the database (and then keeps its new id), or
    // updates the stored row by its primary key. False when there is no database or the
    // statement fails.
    bool save() {
        auto db = SQLiteDatabase::defaultDatabase();
        if (!db) return false;
        const Plan* plan = planFor(*db).get();
        if (plan->members.empty()) return false;
        // Room on the stack for the columns of most tables.
        constexpr std::size_t kInline = 16;
        const foundation::Value* inlineParams[kInline];
        std::vector<const foundation::Value*> heapParams;
        const std::size_t count = plan->members.size() + (stored_ ? 1 : 0);
        const foundation::Value** params = inlineParams;
        if (count > kInline) {
            heapParams.resize(count);
            params = heapParams.data();
        }
        std::size_t n = 0;
        for (auto member : plan->members) params[n++] = &(static_cast<const Derived&>(*this).*member);
        const std::span<const foundation::Value* const> bound(params, count);
        if (stored_) {
            const foundation::Value key(primaryKey_);
            params[n] = &key;
            return run(*db, plan->update, plan->updateSql, bound).ok();
        }
        auto r = run(*db, plan->insert, plan->insertSql, bound);
        if (!r) return false;
        primaryKey_ = r->lastInsertRowId;
        stored_ = true;
        return true;
    }

    // The rows of a SQL text (values bound to its "?" marks) as objects of the row class.
    static std::vector<std::shared_ptr<Derived>> findWithSql(std::string_view sql,
                                                             const std::vector<foundation::Value>& params = {}) {
        std::vector<std::shared_ptr<Derived>> found;
        auto db = SQLiteDatabase::defaultDatabase();
        if (!db) return found;
        auto r = db->executeSql(sql, params);
        if (!r) return found;
        found.reserve(r->rows.size());
        for (const auto& row : r->rows) found.push_back(fromRow(row));
        return found;
    }

    // The rows whose column equals the value. Only a column of the table can be named.
    static std::vector<std::shared_ptr<Derived>> findByColumn(std::string_view column, const foundation::Value& value) {
        auto db = SQLiteDatabase::defaultDatabase();
        if (!db) return {};
        const auto columns = db->columnsOfTable(Derived::tableName());
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) return {};
        return findWithSql("SELECT * FROM " + SQLiteDatabase::quoteIdentifier(Derived::tableName()) + " WHERE " +
                               SQLiteDatabase::quoteIdentifier(column) + " = ?",
                           {value});
    }

  private:
    // The statements that write a row, built once from the table's columns that have a
    // property, prepared once, and kept until the schema changes (a write reads the
    // database's schema stamp, never the schema).
    struct Plan {
        std::uint64_t stamp = 0;
        std::vector<foundation::Value Derived::*> members;
        std::string insertSql;
        std::string updateSql;
        // Null when the text did not prepare: the write then runs the text for its error.
        std::shared_ptr<SQLiteDatabase::Statement> insert;
        std::shared_ptr<SQLiteDatabase::Statement> update;
    };

    static foundation::Result<SQLiteDatabase::Outcome> run(SQLiteDatabase& db,
                                                           const std::shared_ptr<SQLiteDatabase::Statement>& statement,
                                                           const std::string& sql,
                                                           std::span<const foundation::Value* const> params) {
        if (statement) return db.execute(*statement, params);
        return db.executeSql(sql, params);
    }

    // Each writing thread keeps the plan it used last: a write in a long run of writes then
    // takes no lock and touches no shared count (stamps are never reused, also across
    // databases, so a matching stamp is the same schema of the same database).
    static const std::shared_ptr<const Plan>& planFor(SQLiteDatabase& db) {
        thread_local std::shared_ptr<const Plan> mine;
        const auto stamp = db.schemaStamp();
        if (mine && mine->stamp == stamp) return mine;
        mine = sharedPlanFor(db, stamp);
        return mine;
    }

    static std::shared_ptr<const Plan> sharedPlanFor(SQLiteDatabase& db, std::uint64_t stamp) {
        static std::mutex mutex;
        static std::shared_ptr<const Plan> cached;
        {
            std::lock_guard lock(mutex);
            if (cached && cached->stamp == stamp) return cached;
        }
        auto plan = std::make_shared<Plan>();
        plan->stamp = stamp;
        std::string names;
        std::string marks;
        std::string sets;
        for (const auto& column : db.columnsOfTable(Derived::tableName())) {
            if (column == "primaryKey") continue;
            auto member = memberFor(column);
            if (!member) continue;
            const char* sep = plan->members.empty() ? "" : ", ";
            const auto quoted = SQLiteDatabase::quoteIdentifier(column);
            names += sep + quoted;
            marks += sep + std::string("?");
            sets += sep + quoted + " = ?";
            plan->members.push_back(member);
        }
        const auto table = SQLiteDatabase::quoteIdentifier(Derived::tableName());
        plan->insertSql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        plan->updateSql = "UPDATE " + table + " SET " + sets + " WHERE primaryKey = ?";
        if (!plan->members.empty()) {
            if (auto insert = db.prepare(plan->insertSql)) plan->insert = *insert;
            if (auto update = db.prepare(plan->updateSql)) plan->update = *update;
        }
        std::lock_guard lock(mutex);
        cached = plan;
        return plan;
    }

    static foundation::Value Derived::*memberFor(std::string_view name) {
        for (const auto& [propertyName, member] : Derived::properties())
            if (propertyName == name) return member;
        return nullptr;
    }

    static std::shared_ptr<Derived> fromRow(const foundation::Value& row) {
        auto object = std::make_shared<Derived>();
        object->primaryKey_ = row["primaryKey"].integerValue();
        object->stored_ = true;
        for (const auto& [name, member] : Derived::properties()) {
            const auto& v = row[name];
            // A NULL column reads as nil, as an unset property.
            (*object).*member = v.isNull() ? foundation::Value() : v;
        }
        return object;
    }

    long long primaryKey_ = 0;
    bool stored_ = false;
};

}  // namespace store
