/*
 * Exercises ZvHeaderInfo together with ZvLayerInfo. The header keeps optional text and number
 * fields, an owned list of notes and a table of layer infos keyed by number. CountedNote raises
 * and lowers a shared counter in its constructor and destructor, so a test can see whether the
 * header deleted the notes it took. NoteTags and LayerNumbers read the contents back in stored
 * order, and Layer builds a layer info for AddLayer to take over. Two tests use the hooks from
 * ZvTestHooks to make memory run out at a chosen allocation and to count allocations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvHeaderInfo.h"
#include "ZvTestHooks.h"

namespace {

// A note that counts how many notes are alive.
class CountedNote : public ZvGenericNote {
 public:
  explicit CountedNote(int tag) : m_tag(tag) { ++s_alive; }
  ~CountedNote() override { --s_alive; }
  // The copy carries the same tag and, being a new CountedNote, also raises s_alive.
  ZvResultCode MakeCopy(ZvGenericNote*& copy) const override {
    copy = new CountedNote(m_tag);
    return 1000;
  }
  int Tag() const { return m_tag; }
  // Shared by every test in the file; each test that counts notes expects it to fall back to 0
  // once its headers are gone.
  static int s_alive;

 private:
  int m_tag;
};
int CountedNote::s_alive = 0;

std::vector<int> NoteTags(const ZvHeaderInfo& header) {
  std::vector<int> tags;
  const ZvStdVector<ZvGenericNote*>& notes = header.GetNotes();
  EXPECT_EQ(notes.IsOkay(), 1000);
  for (uint32_t k = 0; k < notes.size(); ++k) {
    // The cast holds only because every note this file adds is a CountedNote.
    tags.push_back(static_cast<const CountedNote*>(notes[k])->Tag());
  }
  return tags;
}

std::vector<int32_t> LayerNumbers(const ZvHeaderInfo& header) {
  std::vector<int32_t> numbers;
  // e->first is the layer number. The range walks the table in its own order, which the tests
  // expect to be ascending.
  for (auto* e = header.LayersBegin(); e != header.LayersEnd(); ++e) numbers.push_back(e->first);
  return numbers;
}

ZvLayerInfo* Layer(const char* name, int32_t level) {
  // The new layer info is not deleted here; it passes to the header through AddLayer.
  ZvLayerInfo* layer = new ZvLayerInfo;
  EXPECT_EQ(layer->SetName(ZvStdString(name)), 1000);
  layer->SetIGESLevel(level);
  return layer;
}

std::string Text(const ZvStdString& s) {
  EXPECT_EQ(s.IsOkay(), 1000);
  return s.c_str();
}

// A new header reports every optional field absent, has no layer even for number 0, and has an
// empty layer range.
TEST(ZvHeaderInfoTest, NewHeaderHasNothing) {
  ZvHeaderInfo header;
  EXPECT_FALSE(header.IsGlobalTolerancePresent());
  EXPECT_FALSE(header.IsGlobalUnitsPresent());
  EXPECT_FALSE(header.IsProductNamePresent());
  EXPECT_FALSE(header.IsSoftwareNamePresent());
  EXPECT_FALSE(header.IsPreprocessorNamePresent());
  EXPECT_FALSE(header.IsAuthorPresent());
  EXPECT_FALSE(header.IsOrganizationPresent());
  EXPECT_FALSE(header.IsDatePresent());
  EXPECT_FALSE(header.AreNotesPresent());
  EXPECT_EQ(header.GetLayer(0), nullptr);
  EXPECT_EQ(header.LayersBegin(), header.LayersEnd());
}

TEST(ZvHeaderInfoTest, FieldsAreSetAndRead) {
  ZvHeaderInfo header;
  EXPECT_EQ(header.SetGlobalTolerance(1e-6), 1000);
  // The units and the factor are stored as given and read back together through GetGlobalUnits.
  EXPECT_EQ(header.SetGlobalUnits(ZvUnitsMillimeters, 25.4), 1000);
  EXPECT_EQ(header.SetProductName(ZvStdString("part")), 1000);
  EXPECT_EQ(header.SetSoftwareName(ZvStdString("sw")), 1000);
  EXPECT_EQ(header.SetPreprocessorName(ZvStdString("pre")), 1000);
  EXPECT_EQ(header.SetAuthor(ZvStdString("me")), 1000);
  EXPECT_EQ(header.SetOrganization(ZvStdString("org")), 1000);
  EXPECT_EQ(header.SetDate(ZvStdString("today")), 1000);
  EXPECT_EQ(header.GetGlobalTolerance(), 1e-6);
  ZvUnits units = ZvUnitsInches;
  double factor = 0;
  header.GetGlobalUnits(units, factor);
  EXPECT_EQ(units, ZvUnitsMillimeters);
  EXPECT_EQ(factor, 25.4);
  EXPECT_EQ(Text(header.GetProductName()), "part");
  EXPECT_EQ(Text(header.GetSoftwareName()), "sw");
  EXPECT_EQ(Text(header.GetPreprocessorName()), "pre");
  EXPECT_EQ(Text(header.GetAuthor()), "me");
  EXPECT_EQ(Text(header.GetOrganization()), "org");
  EXPECT_EQ(Text(header.GetDate()), "today");

  ZvStdString broken;
  broken.MarkInError();
  // A string in the error state is refused with 1002.
  EXPECT_EQ(header.SetAuthor(broken), 1002);
}

TEST(ZvHeaderInfoTest, LayersInAscendingNumberAndReplacement) {
  ZvHeaderInfo header;
  // The layers are added as 30, 5, 12, and the table hands them back as 5, 12, 30.
  EXPECT_EQ(header.AddLayer(30, Layer("thirty", 3)), 1000);
  EXPECT_EQ(header.AddLayer(5, Layer("five", 1)), 1000);
  EXPECT_EQ(header.AddLayer(12, Layer("twelve", 2)), 1000);
  EXPECT_EQ(LayerNumbers(header), (std::vector<int32_t>{5, 12, 30}));
  // The replaced layer info is deleted (the leak checker of the sanitizer build sees it).
  EXPECT_EQ(header.AddLayer(12, Layer("second twelve", 7)), 1000);
  ASSERT_NE(header.GetLayer(12), nullptr);
  EXPECT_EQ(Text(header.GetLayer(12)->GetName()), "second twelve");
  EXPECT_EQ(header.GetLayer(12)->GetIGESLevel(), 7);
  // A number that was never added gives a null pointer, not a neighbouring layer.
  EXPECT_EQ(header.GetLayer(13), nullptr);
}

TEST(ZvHeaderInfoTest, CopyFromTakesAllButTheDate) {
  ZvHeaderInfo source;
  ASSERT_EQ(source.SetGlobalTolerance(0.01), 1000);
  ASSERT_EQ(source.SetGlobalUnits(ZvUnitsInches, 1.0), 1000);
  ASSERT_EQ(source.SetProductName(ZvStdString("p")), 1000);
  ASSERT_EQ(source.SetOrganization(ZvStdString("o")), 1000);
  ASSERT_EQ(source.SetDate(ZvStdString("source date")), 1000);
  ASSERT_EQ(source.AddNote(new CountedNote(2)), 1000);
  ASSERT_EQ(source.AddNote(new CountedNote(3)), 1000);
  ASSERT_EQ(source.AddLayer(4, Layer("four", 4)), 1000);

  ZvHeaderInfo target;
  ASSERT_EQ(target.SetDate(ZvStdString("target date")), 1000);
  ASSERT_EQ(target.SetAuthor(ZvStdString("kept? no")), 1000);
  ASSERT_EQ(target.AddNote(new CountedNote(1)), 1000);
  ASSERT_EQ(target.AddLayer(9, Layer("nine", 9)), 1000);

  // The target takes each field from the source, which also clears fields the source lacks, such
  // as the author, but it keeps its own date. The source's notes are appended after the target's
  // own. The layer table is replaced, so layer 9 is gone.
  ASSERT_EQ(target.CopyFrom(source), 1000);
  EXPECT_EQ(target.GetGlobalTolerance(), 0.01);
  EXPECT_EQ(Text(target.GetProductName()), "p");
  EXPECT_EQ(Text(target.GetOrganization()), "o");
  EXPECT_FALSE(target.IsAuthorPresent());  // absent in the source
  EXPECT_FALSE(target.IsSoftwareNamePresent());
  EXPECT_EQ(Text(target.GetDate()), "target date");
  EXPECT_EQ(NoteTags(target), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(LayerNumbers(target), (std::vector<int32_t>{4}));
  EXPECT_EQ(Text(target.GetLayer(4)->GetName()), "four");
  // The target holds a separate layer object, not the source's pointer.
  EXPECT_NE(target.GetLayer(4), source.GetLayer(4));
}

TEST(ZvHeaderInfoTest, CopyFromItselfChangesNothing) {
  ZvHeaderInfo header;
  ASSERT_EQ(header.SetProductName(ZvStdString("p")), 1000);
  ASSERT_EQ(header.AddNote(new CountedNote(1)), 1000);
  ASSERT_EQ(header.AddLayer(2, Layer("two", 2)), 1000);
  ASSERT_EQ(header.AddLayer(3, Layer("three", 3)), 1000);
  // Copying from itself must neither duplicate the one note nor drop any layer or field.
  EXPECT_EQ(header.CopyFrom(header), 1000);
  EXPECT_EQ(NoteTags(header), (std::vector<int>{1}));
  EXPECT_EQ(LayerNumbers(header), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(Text(header.GetLayer(3)->GetName()), "three");
  EXPECT_EQ(Text(header.GetProductName()), "p");
}

TEST(ZvHeaderInfoTest, DestructionDeletesNotes) {
  {
    ZvHeaderInfo header;
    ASSERT_EQ(header.AddNote(new CountedNote(1)), 1000);
    ASSERT_EQ(header.AddNote(new CountedNote(2)), 1000);
    EXPECT_TRUE(header.AreNotesPresent());
    EXPECT_EQ(CountedNote::s_alive, 2);
  }
  // Leaving the scope destroys the header, which deletes both notes.
  EXPECT_EQ(CountedNote::s_alive, 0);
}

// Whenever the memory runs out during an addition, the header keeps every note and layer it held
// before, reports 1002 for that addition only, and takes the next addition.
TEST(ZvHeaderInfoTest, AFailedAdditionKeepsEverythingAndTheNextOneSucceeds) {
  // 40 of each, so that the tables grow past their first blocks.
  for (uint32_t n = 1;; ++n) {
    // n is the allocation at which failure starts. It grows until one run completes without
    // failure, and the bound of 2000 stops a run that never would.
    ASSERT_LT(n, 2000u);
    ZvResultCode rc = 1000;
    int notes = 0;
    int layers = 0;
    {
      ZvHeaderInfo header;
      // Armed only after the header exists, so the failure lands in an addition.
      ZvFailAllocationAfter(n);
      for (; notes < 40 && rc == 1000; ++notes) {
        CountedNote* note = new CountedNote(notes);
        rc = header.AddNote(note);
        if (rc != 1000) delete note;  // a note that was not stored stays the caller's
      }
      // The loop's ++notes also ran for the failed addition, so one is taken back to count only
      // the stored notes. The layer loop runs only when every note was stored.
      if (rc != 1000) --notes;
      for (; rc == 1000 && layers < 40; ++layers) {
        ZvLayerInfo* layer = new ZvLayerInfo;
        rc = header.AddLayer(layers, layer);
        if (rc != 1000) delete layer;
      }
      if (rc != 1000) --layers;
      // Disarmed before the checks, because the checks allocate themselves.
      ZvFailAllocationAfter(0);
      if (rc != 1000) {
        EXPECT_EQ(rc, 1002) << n;
        std::vector<int> tags;
        for (int k = 0; k < notes; ++k) tags.push_back(k);
        std::vector<int32_t> numbers;
        for (int k = 0; k < layers; ++k) numbers.push_back(k);
        EXPECT_EQ(NoteTags(header), tags) << n;
        EXPECT_EQ(LayerNumbers(header), numbers) << n;
        // The refused note was deleted at the addition, so the live count equals the stored notes:
        // nothing leaked and nothing stored was freed.
        EXPECT_EQ(CountedNote::s_alive, notes) << n;
        // The header is usable again.
        EXPECT_EQ(header.AddNote(new CountedNote(100)), 1000) << n;
        // Layer number -1 sorts before all others, hence front() below.
        EXPECT_EQ(header.AddLayer(-1, new ZvLayerInfo), 1000) << n;
        EXPECT_EQ(NoteTags(header).back(), 100) << n;
        EXPECT_EQ(LayerNumbers(header).front(), -1) << n;
      }
    }
    EXPECT_EQ(CountedNote::s_alive, 0);
    // A run with no failure means n has passed every allocation the additions needed.
    if (rc == 1000) break;
  }
}

// Additions grow the tables by doubling: n additions cost a number of allocations that grows
// with log n, not with n.
TEST(ZvHeaderInfoTest, AdditionsGrowTheTablesByDoubling) {
  ZvHeaderInfo header;
  const uint64_t before = ZvAllocationCount();
  for (int k = 0; k < 4096; ++k) {
    ASSERT_EQ(header.AddNote(new CountedNote(k)), 1000);
    // Layer numbers go from 4096 down to 1, so every addition lands at the front of the table. The
    // front and back checks below prove that the order still comes out ascending.
    ASSERT_EQ(header.AddLayer(4096 - k, new ZvLayerInfo), 1000);
  }
  // Each table reaches 8192 slots in 10 doublings from 16; the layer table is rebuilt beside
  // the old one at each doubling and grows itself while it is rebuilt.
  EXPECT_LT(ZvAllocationCount() - before, 200u);
  EXPECT_EQ(NoteTags(header).size(), 4096u);
  EXPECT_EQ(LayerNumbers(header).front(), 1);
  EXPECT_EQ(LayerNumbers(header).back(), 4096);
}

TEST(ZvLayerInfoTest, NameLevelAndCopy) {
  ZvLayerInfo layer;
  EXPECT_EQ(layer.SetName(ZvStdString("walls")), 1000);
  // A negative level is kept as it is.
  layer.SetIGESLevel(-4);
  ZvLayerInfo* copy = nullptr;
  // The copy belongs to the caller, who must delete it.
  ASSERT_EQ(layer.MakeCopy(copy), 1000);
  EXPECT_EQ(Text(copy->GetName()), "walls");
  EXPECT_EQ(copy->GetIGESLevel(), -4);
  delete copy;

  ZvStdString broken;
  broken.MarkInError();
  // A name in the error state is refused with 1002, and the old name stays.
  EXPECT_EQ(layer.SetName(broken), 1002);
  EXPECT_EQ(Text(layer.GetName()), "walls");
}

}  // namespace
