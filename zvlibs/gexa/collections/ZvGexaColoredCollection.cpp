// The coloured collection.
#include "ZvGexaColoredCollection.h"

#include "ZvGexaCollectionSupport.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaTopologySupport.h"

ZvGexaColoredCollection::~ZvGexaColoredCollection() {
  // A list in the error state is not read; otherwise IsOkay is called only to clear its unchecked
  // flag before the entries are deleted.
  if (m_objects.InError()) return;
  m_objects.IsOkay();
  for (uint32_t i = 0; i < m_objects.size(); ++i) delete m_objects[i];
}

ZvResultCode ZvGexaColoredCollection::IsOkay() const {
  ZV_CHECK(m_colours.IsOkay());
  ZV_CHECK(m_objects.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaColoredCollection::GetObject(unsigned index, unsigned& colour,
                                                ZvGexaObject*& object) const {
  // Both lists are checked because they are kept the same length; the outputs are set only after
  // the check passes.
  ZV_CHECK(zv_assert2(index < m_colours.size() && index < m_objects.size(), __FILE__, __LINE__,
                      ZV_ASSERT_FAILURE));
  colour = m_colours[index];
  object = m_objects[index];
  return ZV_OK;
}

ZvResultCode ZvGexaColoredCollection::AddObject(unsigned colour,
                                                ZvStdAutoPtr<ZvGexaObject>& object) {
  ZV_CHECK(ZvAppendKeeping(m_colours, colour));
  ZvResultCode rc = ZvAppendKeeping(m_objects, object.get());
  // If the object cannot be appended, the colour just added is removed so both lists keep equal
  // length.
  if (rc != ZV_OK) {
    m_colours.pop_back();
    ZV_FAIL_WITH(rc);
  }
  // Ownership leaves the caller only once both appends succeeded; a null object is appended as an
  // empty entry.
  object.release();
  return ZV_OK;
}

ZvResultCode ZvGexaColoredCollection::AddCopyOfObject(unsigned colour,
                                                      const ZvGexaObject* object) {
  ZvStdAutoPtr<ZvGexaObject> copy;
  if (object) {
    ZvGexaObject* made = nullptr;
    ZvResultCode rc = object->MakeCopy(made);
    // The copy is taken over before the code is checked, so whatever MakeCopy made is freed on
    // failure.
    copy.reset(made);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(AddObject(colour, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaColoredCollection::MakeCopy(ZvGexaColoredCollection*& copy) const {
  // The new collection sits in an auto pointer, so a failing entry copy frees it with the entries
  // copied so far.
  ZvStdAutoPtr<ZvGexaColoredCollection> made(new ZvGexaColoredCollection);
  if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < m_objects.size(); ++i)
    ZV_CHECK(made->AddCopyOfObject(m_colours[i], m_objects[i]));
  ZV_CHECK(ZvGexaHandOverCopy(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaColoredCollection::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}

ZvResultCode ZvGexaColoredCollection::GetMinMaxBox(minmaxbox& box) const {
  return ZvUnionOfObjectBoxes(
      m_objects.size(), [this](uint32_t i) { return m_objects[i]; }, box);
}

ZvResultCode ZvGexaColoredCollection::Transform(const rmatrix* matrix) {
  for (uint32_t i = 0; i < m_objects.size(); ++i)
    if (m_objects[i]) ZV_CHECK(m_objects[i]->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaColoredCollection::Serialize(ZvLowLevelAsciiOutput& output) const {
  // The size assert guards m_colours[i] in the loop.
  ZV_CHECK(zv_assert2(m_objects.size() == m_colours.size(), __FILE__, __LINE__,
                      ZV_ASSERT_FAILURE));
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaColoredCollection"));
  ZV_CHECK(writer.Int(static_cast<int32_t>(m_objects.size())));
  ZV_CHECK(writer.EndLine());
  for (uint32_t i = 0; i < m_objects.size(); ++i) {
    ZV_CHECK(writer.Int(static_cast<int32_t>(m_colours[i])));
    ZV_CHECK(writer.EndLine());
    // Every entry, empty or not, writes an object record, so reading takes one object after each
    // colour line.
    ZV_CHECK(::Serialize(m_objects[i], output));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaColoredCollection::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                  stacks* stack) {
  ZvGexaRecordReader fields(reader);
  int32_t count = 0;
  ZV_CHECK(fields.Int(count));
  // Entries are made only as they are read, so a count larger than the record costs nothing.
  for (int32_t i = 0; i < count; ++i) {
    int32_t colour = 0;
    // The colour is read signed and cast, so -1 becomes 4294967295.
    ZV_CHECK(fields.Int(colour));
    ZvStdAutoPtr<ZvGexaObject> object;
    ZV_CHECK(::UnSerialize(reader, stack, object));
    // On failure the auto pointer frees the object read, and the entries already appended stay.
    ZV_CHECK(AddObject(static_cast<unsigned>(colour), object));
  }
  return ZV_OK;
}
