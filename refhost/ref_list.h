// The reference host's lists and the id bookkeeping of the items they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "host/list.h"

class RefList;

// What every reference-host item carries besides its interface: its id and
// the lists that hold it, so that a changed id moves in their hash indexes
// and a destroyed item leaves them.
class ItemLinks {
 public:
  ItemLinks() = default;
  ItemLinks(const ItemLinks&) = delete;
  ItemLinks& operator=(const ItemLinks&) = delete;
  virtual ~ItemLinks();

  int32_t id() const { return id_; }
  // How many lists hold the item (a list that is gone holds it no more).
  size_t ListCount() const { return lists_.size(); }
  void ChangeId(int32_t id);
  // Takes the item out of every list that holds it.
  void LeaveAllLists();

 private:
  friend class RefList;
  int32_t id_ = 0;
  std::vector<RefList*> lists_;
};

// Gives a host interface its HostItem operations on top of ItemLinks.
template <typename Interface>
class TrackedItem : public Interface, public ItemLinks {
 public:
  int32_t GetId() const override { return id(); }
  void SetId(int32_t id) override { ChangeId(id); }
};

// An ordered list of reference-host items with a hash index by id.
// FindById answers the earliest-added item that has the id now, IndexOf is
// a hash lookup plus a binary search, Remove is linear.
class RefList final : public HostList {
 public:
  // A handed-out list deletes itself on Release; the scene's own lists are
  // not handed out and ignore it.
  explicit RefList(bool handedOut = false) : handedOut_(handedOut) {}
  RefList(const RefList&) = delete;
  RefList& operator=(const RefList&) = delete;
  virtual ~RefList();

  int Count() const override;
  HostItem* Item(int index) const override;
  // Only items of this host can be added (-1 otherwise); an item already
  // in the list is not added twice (its index is returned).
  int Add(HostItem* item) override;
  int IndexOf(const HostItem* item) const override;
  HostItem* FindById(int32_t id) const override;
  void Release() override;

  // Removes the item if the list holds it; returns whether it did.
  bool Remove(HostItem* item);
  // Removes every item the predicate picks, in one pass; returns how many.
  int RemoveIf(const std::function<bool(const HostItem*)>& remove);

 private:
  friend class ItemLinks;
  struct Entry {
    HostItem* item;
    ItemLinks* links;
    uint64_t order;
  };
  void IndexId(const Entry& entry);
  void UnindexId(int32_t id, const ItemLinks* links);
  // Removal by the item's links; safe while the item is being destroyed.
  bool Forget(ItemLinks* links);
  const Entry* FindEntry(const ItemLinks* links) const;

  bool handedOut_;
  uint64_t nextOrder_ = 0;
  std::vector<Entry> entries_;  // sorted by order
  std::unordered_map<const ItemLinks*, uint64_t> orderOf_;
  // id -> entries with that id, earliest first.
  std::unordered_map<int32_t, std::vector<Entry>> byId_;
};
