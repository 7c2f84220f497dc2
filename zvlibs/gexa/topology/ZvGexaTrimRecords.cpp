// Text records of trim loops and trimmed surfaces.
#include "ZvGexaAttributeList.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaTopologySupport.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvLowLevelAscii.h"

namespace {

// One record of the given major type into the typed holder.
template <class Object>
ZvResultCode ReadTyped(ZvLowLevelAsciiReader& reader, stacks* stack, ZvGexaObjectMajorType type,
                       ZvStdAutoPtr<Object>& holder) {
  // The object is read untyped first; ZvGexaReadObjectOfMajorType is given the expected major
  // type, and the cast below relies on that type having matched.
  ZvStdAutoPtr<ZvGexaObject> read;
  ZV_CHECK(ZvGexaReadObjectOfMajorType(reader, stack, type, read));
  // A null record leaves `read` empty, so the holder is reset to empty rather than keeping what it
  // held.
  holder.reset(static_cast<Object*>(read.release()));
  return ZV_OK;
}

// The name for the end comment: a "*/" inside it would end the comment early and leave the rest
// of the name in the stream, so every one is broken up as "* /".
ZvResultCode CommentSafeName(const ZvGexaAttribute* chain, ZvStdString& text) {
  // Without a name property the text is left as it came in and the call still succeeds.
  const ZvGexaNameProperty* name = FindNameProperty(chain);
  if (!name) return ZV_OK;
  const char* s = name->GetName().c_str();
  for (size_t i = 0; s[i]; ++i) {
    text += s[i];
    if (s[i] == '*' && s[i + 1] == '/') text += ' ';
  }
  // Checked once after all the appends, since the appends themselves return no result.
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

}  // namespace

// ---- Trim loop -------------------------------------------------------------------------------

ZvResultCode ZvGexaTrimLoop::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaTrimLoop"));
  // A null curve is written as the null record, so both curve slots are always present for the
  // reader.
  ZV_CHECK(::Serialize(p_model_space_loop, output));
  ZV_CHECK(::Serialize(p_parameter_space_loop, output));
  // Written as signed: a preference of 4294967295 appears as -1, and the cast in UnSerialize turns
  // it back into 4294967295.
  ZV_CHECK(writer.Int(static_cast<int32_t>(p_preference)));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

// Both curves and the preference go into locals first, so a failure in any of the three reads
// returns before the loop's fields are touched, and the locals delete whatever was read.
ZvResultCode ZvGexaTrimLoop::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> model, parameter;
  ZV_CHECK(ReadTyped(reader, stack, kZvGexaMajorCurve, model));
  ZV_CHECK(ReadTyped(reader, stack, kZvGexaMajorCurve, parameter));
  ZvGexaRecordReader fields(reader);
  int32_t preference = 0;
  ZV_CHECK(fields.Int(preference));
  // Borrowed curves belong to someone else and are only dropped, not deleted.
  if (p_owns_curves) {
    delete p_model_space_loop;
    delete p_parameter_space_loop;
  }
  p_model_space_loop = model.release();
  p_parameter_space_loop = parameter.release();
  p_owns_curves = true;
  p_preference = static_cast<uint32_t>(preference);
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaTrimLoop>& holder) {
  ZV_CHECK(ReadTyped(reader, stack, kZvGexaMajorTrimLoop, holder));
  return ZV_OK;
}

// ---- Trimmed surface -------------------------------------------------------------------------

ZvResultCode ZvGexaTrimmedSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaTrimmedSurface"));
  ZV_CHECK(::Serialize(p_surface, output));
  // The bools go out as 0 or 1; the fourth value is the loop count that tells the reader how many
  // loop records follow.
  const int32_t flags[] = {p_loops_ordered, p_outer_loop_natural, p_loops_oriented,
                           static_cast<int32_t>(p_trim_loops.size()), p_needs_inverting};
  for (int32_t value : flags) ZV_CHECK(writer.Int(value));
  ZV_CHECK(writer.EndLine());
  for (uint32_t i = 0; i < p_trim_loops.size(); ++i) ZV_CHECK(::Serialize(p_trim_loops[i], output));
  // No line end follows the comment, so the next record begins on the same line.
  ZvStdString end("/* End ZvGexaTrimmedSurface ");
  ZV_CHECK(end.IsOkay());
  ZV_CHECK(CommentSafeName(GetFirstAttribute(), end));
  end += "*/";
  ZV_CHECK(end.IsOkay());
  ZV_CHECK(output.PutString(end));
  return ZV_OK;
}

ZvResultCode ZvGexaTrimmedSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  // The old components go before anything is read, so after a failed read the object is owning and
  // holds only what was read up to the failure.
  if (p_owns_components) {
    for (uint32_t i = 0; i < p_trim_loops.size(); ++i) delete p_trim_loops[i];
    delete p_surface;
  }
  // Nothing may point at what was just deleted, whatever fails below.
  p_surface = nullptr;
  p_trim_loops.clear();
  p_owns_components = true;

  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(ReadTyped(reader, stack, kZvGexaMajorSurface, surface));
  // A trimmed surface is a surface with loops: without one nothing can use the object.
  if (!surface.get()) ZV_FAIL_WITH(ZV_FAIL);
  p_surface = surface.release();

  ZvGexaRecordReader fields(reader);
  int32_t values[5] = {};
  for (int32_t& value : values) ZV_CHECK(fields.Int(value));
  // Only the value 1 means true; 0, 2 or -1 all read as false.
  p_loops_ordered = values[0] == 1;
  p_outer_loop_natural = values[1] == 1;
  p_loops_oriented = values[2] == 1;
  p_needs_inverting = values[4] == 1;
  // A count of zero or less reads no loop records.
  for (int32_t i = 0; i < values[3]; ++i) {
    ZvStdAutoPtr<ZvGexaTrimLoop> loop;
    ZV_CHECK(::UnSerialize(reader, stack, loop));
    if (!loop.get()) ZV_FAIL_WITH(ZV_FAIL);
    // The holder still owns the loop while it is appended, so a failed append deletes it; once the
    // append succeeds the vector owns it and the holder lets go.
    ZV_CHECK(ZvAppendKeeping(p_trim_loops, loop.get()));
    loop.release();
  }
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaTrimmedSurface>& holder) {
  ZV_CHECK(ReadTyped(reader, stack, kZvGexaMajorTrimmedSurface, holder));
  return ZV_OK;
}

ZvResultCode UnSerialize(const ZvStdString& fileName, stacks* stack,
                         ZvStdAutoPtr<ZvGexaTrimmedSurface>& holder) {
  // The input and the reader are locals, so the holder keeps nothing tied to the file once the
  // call returns.
  ZvLowLevelAsciiFileInput input;
  ZV_CHECK(input.Open(fileName));
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(input));
  ZV_CHECK(UnSerialize(reader, stack, holder));
  return ZV_OK;
}
