// Allocation failures: reading, copying and merging the fixtures with the n-th allocation of
// each kind failing (the translator's pool, its heap blocks, NURBS work stacks, attributes)
// ends with 1002 and neither crashes nor leaks (the sanitizer build checks the leaks).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaRecords.h"
#include "ZvSatIdentifier.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::Sweep;
using zvgexatest::ReadFixture;
using zvgexatest::RecordOf;
using zvgexatest::Str;
using zvgexatest::TextSource;

// Entries may be null, and every loop below skips them.
typedef std::vector<std::unique_ptr<ZvGexaObject>> Objects;

ZvResultCode ReadAll(const std::string& text, stacks* stack, Objects& objects) {
  // The vector is cleared on every attempt under Sweep, so objects left by a failed read are
  // destroyed before the retry.
  objects.clear();
  return zvgexatest::ReadRecords(text, stack, &objects);
}

// Gives every object an attribute chain: colour, name, level, identifier.
void Decorate(Objects& objects, uint32_t number) {
  // Four attributes are added in type order, colour 1, name 2, level 5 and id 11. The number
  // doubles as the name suffix, the level and the identifier.
  for (auto& object : objects) {
    if (!object) continue;
    object->AddAttribute(new ZvGexaColor(10, 20, 30));
    object->AddAttribute(zvgexatest::Named("object " + std::to_string(number)));
    ZvGexaLevel* level = new ZvGexaLevel;
    EXPECT_EQ(level->SetLevel(number), ZV_OK);
    object->AddAttribute(level);
    object->AddAttribute(new ZvGexaIdProperty(new ZvSatIdentifier(number)));
  }
}

class ZvGexaAllocationTest : public GexaTest {};

TEST_F(ZvGexaAllocationTest, ReadingTheFixtures) {
  const std::string golden = ReadFixture("records.gexa");
  ZvGexaStack stack;
  Objects objects;
  // After the successful attempt, the objects read must serialise back to the fixture text byte
  // for byte.
  Sweep([&] { return ReadAll(golden, stack(), objects); },
        [&] { EXPECT_EQ(zvgexatest::RecordsOf(objects), golden); });
}

TEST_F(ZvGexaAllocationTest, CopyingTheFixtures) {
  ZvGexaStack stack;
  Objects objects;
  ASSERT_EQ(ReadAll(ReadFixture("records.gexa"), stack(), objects), ZV_OK);
  Decorate(objects, 1);
  for (const auto& object : objects) {
    if (!object) continue;
    std::unique_ptr<ZvGexaObject> copy;
    // Whatever MakeCopy leaves in made, even after a failure, is handed to copy. The next reset
    // then frees it, so a failed attempt cannot leak.
    Sweep(
        [&] {
          ZvGexaObject* made = nullptr;
          ZvResultCode rc = object->MakeCopy(made);
          copy.reset(made);
          return rc;
        },
        [&] { EXPECT_EQ(RecordOf(copy.get()), RecordOf(object.get())); });
  }
}

TEST_F(ZvGexaAllocationTest, MergingTheFixturesAttributes) {
  ZvGexaStack stack;
  Objects first, second;
  const std::string golden = ReadFixture("records.gexa");
  ASSERT_EQ(ReadAll(golden, stack(), first), ZV_OK);
  ASSERT_EQ(ReadAll(golden, stack(), second), ZV_OK);
  Decorate(first, 1);
  Decorate(second, 2);
  // Both lists were read from the same text, so first[i] and second[i] are the same object with
  // differently numbered attributes.
  for (size_t i = 0; i < first.size(); ++i) {
    if (!first[i]) continue;
    std::unique_ptr<ZvGexaAttribute> merged;
    Sweep(
        [&] {
          ZvGexaAttribute* made = nullptr;
          ZvResultCode rc = MergeAttributeLists(first[i]->GetFirstAttribute(),
                                                second[i]->GetFirstAttribute(), true, made);
          merged.reset(made);
          return rc;
        },
        [&] {
          // The merge keeps one attribute per kind in type order and joins the two names as
          // "first: second".
          EXPECT_EQ(zvgexatest::Types(merged.get()), (std::vector<uint32_t>{1, 2, 5, 11}));
          EXPECT_EQ(zvgexatest::Std(FindNameProperty(merged.get())->GetName()),
                    "object 1: object 2");
        });
  }
}

TEST_F(ZvGexaAllocationTest, ReadingTheCurves) {
  const std::string curves = ReadFixture("nurbs-curves.gexa");
  // Everything up to the first newline is dropped, so the reader starts on the curve's fields.
  const std::string fields = curves.substr(curves.find('\n') + 1);
  ZvGexaStack stack;
  curve* c = nullptr;
  Sweep(
      [&]() -> ZvResultCode {
        // A new source and reader are built for each attempt, so a failed attempt's read position
        // does not carry over.
        TextSource source(fields);
        ZvLowLevelAsciiReader reader(true);
        ZV_CHECK(reader.AttachInput(source));
        ZV_CHECK(UnSerializeCurveFields(reader, stack(), c));
        return ZV_OK;
      },
      [&] { EXPECT_EQ(c->n, 3); });
}

}  // namespace
