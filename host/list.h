// Lists of host items: the scene's object, mesh, camera and material lists,
// lists the plug-in asks the host for, and the keyframe module's node lists.
#pragma once

#include <cstdint>

// Every item a HostList can hold. Items with an id are found by it.
class HostItem {
 public:
  virtual int32_t GetId() const = 0;
  virtual void SetId(int32_t id) = 0;

 protected:
  ~HostItem() = default;
};

class HostList {
 public:
  virtual int Count() const = 0;
  // The item at index, or null outside 0 .. Count() - 1.
  virtual HostItem* Item(int index) const = 0;
  virtual int Add(HostItem* item) = 0;
  // Index of the item, or -1 when the list does not hold it.
  virtual int IndexOf(const HostItem* item) const = 0;
  // A hash lookup: the first item added with that id, or null.
  virtual HostItem* FindById(int32_t id) const = 0;
  // Ends the plug-in's use of a list the host handed out. The scene's own
  // lists ignore it.
  virtual void Release() = 0;

 protected:
  ~HostList() = default;
};

// Items of a list whose kind the caller knows.
template <typename T>
T* ListItem(const HostList* list, int index) {
  return static_cast<T*>(list->Item(index));
}
