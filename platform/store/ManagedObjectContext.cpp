/*
 * Keeps the working set of objects for the store: edits collect in pending lists, flush turns them
 * into SQL inside an open transaction, and save commits it or rollback undoes both the rows and
 * the objects. Fetches and counts go through prepareQuery, which flushes first; objectFor turns
 * rows into objects, with registered_ giving back the object already in use for a row. tracked_
 * outlives a flush and carries the objects whose state must be settled when the transaction ends.
 * Relationships between saved rows are held by row key, unsaved ones strongly.
 */
#include "store/ManagedObjectContext.h"

#include <algorithm>

#include "store/StoreError.h"

using foundation::Error;
using foundation::Value;

namespace store {

namespace {

using Type = EntityDescription::Type;

// The three numeric types accept any number, so 2.5 passes for an Integer and is converted later
// by columnValue. A related object must be of exactly the entity the attribute names.
bool fits(const EntityDescription::Attribute& a, const Value& v) {
    switch (a.type) {
        case Type::Integer:
        case Type::Double:
        case Type::Boolean: return v.isNumber();
        case Type::String: return v.isString();
        case Type::Date: return v.isDate();
        case Type::Binary: return v.isBytes();
        case Type::ToOne: {
            auto related = v.as<ManagedObject>();
            return related && related->entity() && related->entity()->name() == a.destination;
        }
    }
    return false;
}

// The column value of an attribute (a value that fits it, or nil).
Value columnValue(const EntityDescription::Attribute& a, const Value& v) {
    if (v.isNilOrNull()) return Value();
    switch (a.type) {
        case Type::Integer: return Value(v.integerValue());
        case Type::Double: return Value(v.doubleValue());
        case Type::Boolean: return Value(v.boolValue() ? 1 : 0);
        case Type::Date: return Value(v.asDate().secondsSince1970);
        case Type::ToOne: {
            auto related = v.as<ManagedObject>();
            // A related object without a row gives nil here, which is why flush inserts the rows
            // before it writes relationships.
            return related && related->rowId() > 0 ? Value(related->rowId()) : Value();
        }
        case Type::String:
        case Type::Binary: return v;
    }
    return Value();
}

// An attribute's value from its column.
Value attributeValue(const EntityDescription::Attribute& a, const Value& column) {
    if (column.isNilOrNull()) return Value();
    switch (a.type) {
        case Type::Integer: return Value(column.integerValue());
        case Type::Double: return Value(column.doubleValue());
        case Type::Boolean: return Value(column.integerValue() != 0);
        // SQLite allows a column to hold a value of another type than the declared one, so a
        // number found here is turned into its text.
        case Type::String: return column.isString() ? column : Value(column.description());
        case Type::Date: return Value(foundation::Date{column.doubleValue()});
        case Type::Binary:
            return column.isBytes() ? column : Value(foundation::Bytes(column.str().begin(), column.str().end()));
        // objectFor turns the stored key into a link itself and does not come here for
        // relationships.
        case Type::ToOne: return Value();
    }
    return Value();
}

template <class T>
void eraseOne(std::vector<std::shared_ptr<T>>& v, const T* p) {
    std::erase_if(v, [p](const auto& x) { return x.get() == p; });
}

const std::string& primaryKey() {
    static const std::string pk(ManagedObjectModel::kPrimaryKeyColumn);
    return pk;
}

}  // namespace

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator)), queue_("store.context") {}

ManagedObjectContext::~ManagedObjectContext() {
    // An open transaction holds flushed but uncommitted changes. The coordinator is shared and may
    // outlive this context, so the transaction is ended here.
    if (inTransaction_ && coordinator_ && coordinator_->store()) (void)coordinator_->store()->rollbackTransaction();
    // Objects may hold each other through relationships; release those links so no cycle
    // outlives the context.
    auto unlink = [](ManagedObject& o) {
        if (!o.entity_) return;
        // Only the relationships go; plain values stay readable for whoever still holds the
        // object.
        for (const auto& a : o.entity_->attributes())
            if (a.type == Type::ToOne) o.values_.erase(a.name);
        o.links_.clear();
        o.snapshot_.clear();
        o.snapshotLinks_.clear();
    };
    for (auto& [key, weak] : registered_)
        if (auto o = weak.lock()) unlink(*o);
    // New objects that were not flushed have no row key and so no entry in registered_; they are
    // reached through these lists.
    for (auto& o : tracked_) unlink(*o);
    for (auto& o : pendingInserts_) unlink(*o);
}

void ManagedObjectContext::performBlock(std::function<void()> block) {
    if (!block) return;
    auto self = std::static_pointer_cast<ManagedObjectContext>(weak_from_this().lock());
    queue_.async([self, block = std::move(block)] { block(); });
}

void ManagedObjectContext::holdLinksStrongly(ManagedObject& object) {
    // A link whose object nothing keeps any more is dropped, and that relationship then reads as
    // nil.
    for (auto& [key, link] : object.links_)
        if (auto related = link.object.lock()) object.values_.insert_or_assign(key, Value(std::move(related)));
    object.links_.clear();
}

// The flag keeps tracked_ free of duplicates without a search, so whatever takes an object off the
// list must clear the flag too.
void ManagedObjectContext::track(const std::shared_ptr<ManagedObject>& object) {
    if (object->tracked_) return;
    object->tracked_ = true;
    tracked_.push_back(object);
}

bool ManagedObjectContext::insertObject(const std::shared_ptr<ManagedObject>& object) {
    if (!object || !object->entity_) return false;
    const auto& model = coordinator_->managedObjectModel();
    if (!model || !model->entityNamed(object->entity_->name())) return false;
    // Inserting an object that is already here succeeds without queueing it twice.
    if (auto other = object->context_.lock()) return other.get() == this;
    object->context_ = std::static_pointer_cast<ManagedObjectContext>(weak_from_this().lock());
    // flush would write a link's old key as it stands. Held as a value, a related object without a
    // context is inserted as well and its new key is written instead.
    holdLinksStrongly(*object);
    object->pendingInsert_ = true;
    object->deleted_ = false;
    // A detached copy, or an object whose deletion was saved, still carries its old key. flush
    // skips inserts that have a key, so it must be zero for a new row to be made.
    object->rowId_ = 0;
    pendingInserts_.push_back(object);
    track(object);
    return true;
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
    if (!object || object->context_.lock().get() != this || object->deleted_) return;
    if (object->pendingInsert_ && object->rowId_ == 0) {
        // Never written: it simply leaves the context.
        eraseOne(pendingInserts_, object.get());
        eraseOne(tracked_, object.get());
        object->tracked_ = false;
        object->pendingInsert_ = false;
        object->context_.reset();
        return;
    }
    // A new object that a fetch has already flushed has a row in the open transaction, so it comes
    // this way and needs a DELETE although it was never saved.
    object->deleted_ = true;
    eraseOne(pendingUpdates_, object.get());
    pendingDeletes_.push_back(object);
    track(object);
}

void ManagedObjectContext::objectWillChange(ManagedObject& object) {
    auto shared = std::static_pointer_cast<ManagedObject>(object.weak_from_this().lock());
    if (!shared) return;
    // Only the first change after a save is copied: a saved "a" changed to "b" and then to "c"
    // goes back to "a" on rollback.
    if (!object.hasSnapshot_) {
        object.snapshot_ = object.values_;
        object.snapshotLinks_ = object.links_;
        object.hasSnapshot_ = true;
    }
    track(shared);
    // An object not yet written goes out with all its values anyway.
    if (object.rowId_ > 0 && !object.deleted_ &&
        std::none_of(pendingUpdates_.begin(), pendingUpdates_.end(), [&](const auto& o) { return o.get() == &object; }))
        pendingUpdates_.push_back(shared);
}

bool ManagedObjectContext::hasChanges() const {
    // A flush empties the three lists but leaves the transaction open, so after a fetch the flag
    // alone may tell that changes wait for a commit.
    return inTransaction_ || !pendingInserts_.empty() || !pendingUpdates_.empty() || !pendingDeletes_.empty();
}

// Works in passes whose order matters: related objects without a context are taken in, values are
// checked, new rows are inserted without their relationships, relationships and updates are
// written, and deletions come last.
foundation::Result<void> ManagedObjectContext::flush() {
    if (pendingInserts_.empty() && pendingUpdates_.empty() && pendingDeletes_.empty()) return {};
    const auto& db = coordinator_->store();
    if (!db) return storeError(StoreErrorCode::NoStore, "the store could not be opened");
    // Related objects that belong to no context are written with the objects that point
    // at them.
    for (std::size_t i = 0; i < pendingInserts_.size() + pendingUpdates_.size(); ++i) {
        const auto& o = i < pendingInserts_.size() ? pendingInserts_[i] : pendingUpdates_[i - pendingInserts_.size()];
        auto object = o;  // insertObject below may grow the vector
        for (const auto& a : object->entity_->attributes()) {
            if (a.type != Type::ToOne) continue;
            // Only values_ is searched, since an entry in links_ already has the row key that will
            // be written.
            auto held = object->values_.find(a.name);
            auto related = held == object->values_.end() ? nullptr : held->second.as<ManagedObject>();
            // A related object of the wrong entity is left alone here and reported by the check
            // below.
            if (related && !related->context_.lock() && fits(a, Value(related))) insertObject(related);
        }
    }
    // Check every value before anything is written.
    for (const auto* list : {&pendingInserts_, &pendingUpdates_}) {
        for (const auto& o : *list) {
            for (const auto& [key, value] : o->values_) {
                const auto* a = o->entity_->attributeNamed(key);
                // Returning here leaves the lists as they were, so later fetches fail the same way
                // while the value stays; save rolls back by itself.
                if (a && !fits(*a, value))
                    return storeError(StoreErrorCode::WrongKind,
                                      "wrong kind of value for " + o->entity_->name() + "." + key);
            }
        }
    }
    // One transaction spans the flushes up to the next save or rollback, so it is begun only by
    // the first of them.
    if (!inTransaction_) {
        if (auto r = db->beginImmediateTransaction(); !r) return r.error();
        inTransaction_ = true;
    }
    // A store error drops every unsaved change.
    auto failed = [this](const Error& error) -> foundation::Result<void> {
        // This empties the lists that the loops below walk, so a loop that calls failed must
        // return at once.
        rollback();
        return error;
    };
    // A relationship held by its key is written as that key, without reading the row.
    auto column = [](const ManagedObject& o, const EntityDescription::Attribute& a) {
        if (auto link = o.links_.find(a.name); link != o.links_.end()) return Value(link->second.rowId);
        return columnValue(a, o.valueForKey(a.name));
    };
    // Rows first, so every related object has its key; then the relationships and updates.
    std::vector<std::shared_ptr<ManagedObject>> rewrite;
    // Suppose new objects A and B point at each other: A gets row 1 and B row 2 with those columns
    // unset, then the updates write 2 into A and 1 into B.
    for (const auto& o : pendingInserts_) {
        if (o->rowId_ > 0) continue;
        const auto& e = *o->entity_;
        std::string names;
        std::string marks;
        std::vector<Value> binds;
        bool hasRelationship = false;
        for (const auto& a : e.attributes()) {
            if (a.type == Type::ToOne) {
                // Only objects that hold a relationship need the second statement; for the others
                // the INSERT is complete.
                hasRelationship |= o->values_.contains(a.name) || o->links_.contains(a.name);
                continue;
            }
            names += ", " + SQLiteDatabase::quoteIdentifier(a.name);
            marks += ", ?";
            binds.push_back(columnValue(a, o->valueForKey(a.name)));
        }
        std::string sql = "INSERT INTO " + SQLiteDatabase::quoteIdentifier(e.name());
        // Both lists start with a comma and a space, which substr(2) cuts off: attributes name and
        // age give (name, age) VALUES (?, ?), quoting left out. Without plain attributes DEFAULT
        // VALUES is used, because SQLite does not accept an empty column list.
        sql += names.empty() ? " DEFAULT VALUES" : " (" + names.substr(2) + ") VALUES (" + marks.substr(2) + ")";
        auto r = db->executeSql(sql, binds);
        if (!r) return failed(r.error());
        o->rowId_ = r->lastInsertRowId;
        // Registered before the commit so that a fetch inside the transaction meets this same
        // object; rollback takes the entry out again.
        registered_[{e.name(), o->rowId_}] = o;
        if (hasRelationship) rewrite.push_back(o);
    }
    rewrite.insert(rewrite.end(), pendingUpdates_.begin(), pendingUpdates_.end());
    for (const auto& o : rewrite) {
        const auto& e = *o->entity_;
        std::string sets;
        std::vector<Value> binds;
        for (const auto& a : e.attributes()) {
            // The whole row is written, changed or not, and an attribute without a value is bound
            // as nil.
            sets += ", " + SQLiteDatabase::quoteIdentifier(a.name) + " = ?";
            binds.push_back(column(*o, a));
        }
        if (sets.empty()) continue;
        binds.emplace_back(o->rowId_);
        auto r = db->executeSql("UPDATE " + SQLiteDatabase::quoteIdentifier(e.name()) + " SET " + sets.substr(2) +
                                    " WHERE " + std::string(ManagedObjectModel::kPrimaryKeyColumn) + " = ?",
                                binds);
        if (!r) return failed(r.error());
    }
    for (const auto& o : pendingDeletes_) {
        auto r = db->executeSql("DELETE FROM " + SQLiteDatabase::quoteIdentifier(o->entity_->name()) + " WHERE " +
                                    std::string(ManagedObjectModel::kPrimaryKeyColumn) + " = ?",
                                {Value(o->rowId_)});
        if (!r) return failed(r.error());
    }
    // tracked_ is kept on purpose: the rows are written but not committed, and rollback still
    // needs the objects and their snapshots.
    pendingInserts_.clear();
    pendingUpdates_.clear();
    pendingDeletes_.clear();
    return {};
}

foundation::Result<void> ManagedObjectContext::save() {
    if (!hasChanges()) return {};
    auto r = flush();
    // hasChanges was true, so after a successful flush a transaction is open, begun just now or by
    // an earlier fetch.
    if (r) r = coordinator_->store()->commitTransaction();
    if (!r) {
        // After a store error inside flush this is a second rollback that finds nothing left to
        // do. It is needed for a wrong kind of value or a failed commit, which leave the changes
        // in place.
        rollback();
        return r;
    }
    inTransaction_ = false;
    for (auto& o : tracked_) {
        if (o->deleted_) {
            // The object leaves the context but keeps deleted_ and its old key, so isDeleted still
            // answers true to whoever holds it.
            registered_.erase({o->entity_->name(), o->rowId_});
            o->context_.reset();
            holdLinksStrongly(*o);
        }
        o->pendingInsert_ = false;
        o->hasSnapshot_ = false;
        o->snapshot_.clear();
        o->snapshotLinks_.clear();
        o->tracked_ = false;
    }
    // A second pass, because linkSavedRelationships looks at the related object's context: the
    // deleted objects must all have left first, or a link could be made to a row that is gone.
    for (auto& o : tracked_)
        if (!o->deleted_) linkSavedRelationships(*o);
    tracked_.clear();
    return {};
}

void ManagedObjectContext::rollback() {
    if (inTransaction_ && coordinator_->store()) (void)coordinator_->store()->rollbackTransaction();
    inTransaction_ = false;
    for (auto& o : tracked_) {
        // A new object keeps the values it was given and loses only its key and context, so it can
        // be inserted again.
        if (o->pendingInsert_) {
            if (o->rowId_ > 0) registered_.erase({o->entity_->name(), o->rowId_});
            o->rowId_ = 0;
            o->pendingInsert_ = false;
            o->context_.reset();
        } else if (o->hasSnapshot_) {
            // The snapshot predates the first change, so this also undoes changes that earlier
            // flushes wrote into the transaction.
            o->values_ = std::move(o->snapshot_);
            o->links_ = std::move(o->snapshotLinks_);
        }
        o->deleted_ = false;
        o->hasSnapshot_ = false;
        o->snapshot_.clear();
        o->snapshotLinks_.clear();
        o->tracked_ = false;
    }
    tracked_.clear();
    pendingInserts_.clear();
    pendingUpdates_.clear();
    pendingDeletes_.clear();
}

void ManagedObjectContext::linkSavedRelationships(ManagedObject& object) {
    if (!object.entity_) return;
    for (const auto& a : object.entity_->attributes()) {
        if (a.type != Type::ToOne) continue;
        auto held = object.values_.find(a.name);
        if (held == object.values_.end()) continue;
        auto related = held->second.as<ManagedObject>();
        // An object without a row, or outside this context, could not be read again by key, so it
        // stays held strongly.
        if (!related || related->rowId_ <= 0 || related->context_.lock().get() != this) continue;
        // With a related object in row 7, the strong entry in values_ becomes key 7 and a weak
        // handle in links_.
        object.links_.insert_or_assign(a.name, ManagedObject::Link{related->rowId_, related});
        object.values_.erase(held);
    }
}

std::shared_ptr<ManagedObject> ManagedObjectContext::objectFor(const std::shared_ptr<const EntityDescription>& entity,
                                                               const Value& row) {
    const long long rowId = row[ManagedObjectModel::kPrimaryKeyColumn].integerValue();
    // For a row not seen before this adds an empty slot, filled at the end; std::map keeps the
    // reference valid meanwhile.
    auto& slot = registered_[{entity->name(), rowId}];
    // An object already in use is returned untouched: the values just read from the row do not
    // replace its own.
    if (auto existing = slot.lock()) return existing;
    auto object = coordinator_->makeObject(entity);
    object->rowId_ = rowId;
    object->context_ = std::static_pointer_cast<ManagedObjectContext>(weak_from_this().lock());
    for (const auto& a : entity->attributes()) {
        const Value& column = row[a.name];
        if (a.type == Type::ToOne) {
            // Read when asked for (ManagedObject::valueForKey).
            if (!column.isInteger()) continue;
            ManagedObject::Link link{column.integerValue(), {}};
            // The handle is filled only if the related object is already registered; no row is
            // loaded for it, so a fetch does not spread along relationships.
            if (auto known = registered_.find({a.destination, link.rowId}); known != registered_.end())
                link.object = known->second;
            object->links_.insert_or_assign(a.name, std::move(link));
            continue;
        }
        Value v = attributeValue(a, column);
        if (!v.isNil()) object->values_.insert_or_assign(a.name, std::move(v));
    }
    slot = object;
    return object;
}

// Sweeps dead entries only once the map has grown to the mark, so most fetches skip the cost. If
// 200 of 256 entries are alive, the next sweep waits for 400; if 100 are, it waits for 256.
void ManagedObjectContext::forgetExpired() {
    if (registered_.size() < pruneMark_) return;
    std::erase_if(registered_, [](const auto& entry) { return entry.second.expired(); });
    pruneMark_ = std::max<std::size_t>(256, registered_.size() * 2);
}

foundation::Result<ManagedObjectContext::Query> ManagedObjectContext::prepareQuery(const FetchRequest& request) {
    const auto& model = coordinator_->managedObjectModel();
    Query query;
    query.entity = model ? model->entityNamed(request.entityName) : nullptr;
    if (!query.entity) return storeError(StoreErrorCode::UnknownEntity, "no entity named " + request.entityName);
    // Comes before the query so that its SQL sees the unsaved changes, and after the entity check
    // so that an unknown name writes nothing.
    if (auto r = flush(); !r) return r.error();
    query.db = coordinator_->store();
    if (!query.db) return storeError(StoreErrorCode::NoStore, "the store could not be opened");
    if (request.predicate) {
        auto sql = request.predicate->sqlFor(*query.entity, query.binds);
        if (!sql) return sql.error();
        query.where = " WHERE " + *sql;
    }
    return query;
}

foundation::Result<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::executeFetchRequest(
    const FetchRequest& request) {
    auto query = prepareQuery(request);
    if (!query) return query.error();
    const auto& entity = query->entity;
    const auto& db = query->db;
    auto& binds = query->binds;
    std::string order;
    for (const auto& s : request.sortDescriptors) {
        if (!entity->attributeNamed(s.key))
            return storeError(StoreErrorCode::UnknownKey,
                              "keypath " + s.key + " not found in entity " + entity->name());
        // Each key leaves a trailing comma, which the primary key added below completes: a
        // descending sort by name gives ORDER BY name DESC and then the key.
        order += SQLiteDatabase::quoteIdentifier(s.key) + (s.ascending ? " ASC, " : " DESC, ");
    }
    const std::string pk(ManagedObjectModel::kPrimaryKeyColumn);
    // SQLite takes a negative LIMIT as no limit, so the statement keeps its shape with or without
    // one. These two values must follow the predicate's, because their question marks come last.
    binds.emplace_back(request.fetchLimit == 0 ? -1LL : static_cast<long long>(request.fetchLimit));
    binds.emplace_back(static_cast<long long>(request.fetchOffset));
    // The primary key as last sort key settles ties, so pages fetched with successive offsets keep
    // one consistent order.
    auto r = db->executeSql("SELECT * FROM " + SQLiteDatabase::quoteIdentifier(entity->name()) + query->where +
                                " ORDER BY " + order + pk + " LIMIT ? OFFSET ?",
                            binds);
    if (!r) return r.error();
    forgetExpired();
    std::vector<std::shared_ptr<ManagedObject>> results;
    results.reserve(r->rows.size());
    for (const auto& row : r->rows) results.push_back(objectFor(entity, row));
    return results;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::objectWithRowId(std::string_view entityName, long long rowId) {
    const auto& model = coordinator_->managedObjectModel();
    auto entity = model ? model->entityNamed(entityName) : nullptr;
    if (!entity || rowId <= 0) return nullptr;
    // No flush is needed before reading: a changed object is kept alive by tracked_ and found
    // here, and a new one has no key to ask for until it is written.
    if (auto known = registered_.find({entity->name(), rowId}); known != registered_.end())
        if (auto existing = known->second.lock()) return existing;
    const auto& db = coordinator_->store();
    if (!db) return nullptr;
    auto r = db->executeSql(
        "SELECT * FROM " + SQLiteDatabase::quoteIdentifier(entity->name()) + " WHERE " + primaryKey() + " = ?",
        {Value(rowId)});
    // A failed query and a missing row both answer null, so a caller cannot tell them apart.
    if (!r || r->rows.empty()) return nullptr;
    return objectFor(entity, r->rows.front());
}

// Walks the relationships depth first with its own stack. The copies map, keyed by the original's
// address, makes shared objects come out once and stops the walk on rings.
std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::detachedCopies(
    const std::vector<std::shared_ptr<ManagedObject>>& objects) {
    struct Copy {
        std::shared_ptr<ManagedObject> original;  // kept, so no other object takes its address
        std::shared_ptr<ManagedObject> copy;
        bool open = true;  // its related objects are still being copied
    };
    struct Frame {
        std::shared_ptr<ManagedObject> original;
        std::shared_ptr<ManagedObject> copy;
        // The index of the attribute to look at when the walk comes back to this object.
        std::size_t next = 0;
    };
    std::map<const ManagedObject*, Copy> copies;
    std::vector<Frame> stack;  // depth first without recursion: a long chain cannot overflow
    auto begin = [&](const std::shared_ptr<ManagedObject>& original) {
        auto copy = coordinator_->makeObject(original->entity_);
        copy->rowId_ = original->rowId_;
        for (const auto& a : original->entity_->attributes()) {
            if (a.type == Type::ToOne) continue;
            if (auto it = original->values_.find(a.name); it != original->values_.end())
                copy->values_.insert_or_assign(a.name, it->second);
        }
        // Recorded before any relationship is followed, so a ring that leads back here finds this
        // copy instead of starting another.
        copies[original.get()] = Copy{original, copy};
        stack.push_back({original, copy});
        return copy;
    };
    std::vector<std::shared_ptr<ManagedObject>> result;
    result.reserve(objects.size());
    for (const auto& root : objects) {
        if (!root || !root->entity_) {
            result.push_back(nullptr);
            continue;
        }
        // An object already reached through an earlier root gives that same copy.
        if (auto known = copies.find(root.get()); known != copies.end()) {
            result.push_back(known->second.copy);
            continue;
        }
        result.push_back(begin(root));
        while (!stack.empty()) {
            auto& frame = stack.back();
            const auto& attributes = frame.original->entity_->attributes();
            if (frame.next == attributes.size()) {
                // From now on links to this copy can be strong, since everything it leads to has
                // been walked.
                copies[frame.original.get()].open = false;
                stack.pop_back();
                continue;
            }
            const auto& a = attributes[frame.next++];
            if (a.type != Type::ToOne) continue;
            auto copy = frame.copy;  // begin() below grows the stack
            // This may read the related row from the store, so the copies include objects that
            // nothing had loaded yet.
            auto related = frame.original->valueForKey(a.name).as<ManagedObject>();
            if (!related || !related->entity_) continue;
            if (auto known = copies.find(related.get()); known != copies.end()) {
                // With A pointing at B and B back at A, A holds B strongly, and B finds A still
                // open and gets a weak link. A copy has no context to read from, so that link
                // reads as nil once A's copy is freed.
                if (known->second.open)
                    copy->links_.insert_or_assign(a.name, ManagedObject::Link{related->rowId_, known->second.copy});
                else copy->values_.insert_or_assign(a.name, Value(known->second.copy));
                continue;
            }
            copy->values_.insert_or_assign(a.name, Value(begin(related)));
        }
    }
    return result;
}

// The window and the ordering play no part: with a fetchLimit of 10 and 25 matching rows the
// answer is 25.
foundation::Result<long long> ManagedObjectContext::countForFetchRequest(const FetchRequest& request) {
    auto query = prepareQuery(request);
    if (!query) return query.error();
    auto r = query->db->executeSql(
        "SELECT count(*) AS n FROM " + SQLiteDatabase::quoteIdentifier(query->entity->name()) + query->where,
        query->binds);
    if (!r) return r.error();
    if (r->rows.empty()) return Error(SQLiteDatabase::kErrorDomain, 0, "count gave no row");
    return r->rows.front()["n"].integerValue();
}

}  // namespace store
