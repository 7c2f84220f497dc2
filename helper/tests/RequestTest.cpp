// Request intake: the copy of the request record and hostile requests.
#include <atomic>
#include <cstring>

#include "LauncherHarness.h"
#include "SkpSceneReader.h"

namespace pondrel::test {
namespace {

// Each flag this test can check against a default is set to the opposite value: SkipHidden 1, and
// KeepOwnLayer, ReadViews, InheritParentLayer and MeshPerMaterialPair 0. A field that was really
// copied therefore differs from an untouched SkpSettings. The `{}` leaves every other field zero.
SkpRequestRecord SampleRequest() {
  SkpRequestRecord record{};
  record.SkipHidden = 1;
  record.KeepOwnLayer = 0;
  record.ReadViews = 0;
  std::strcpy(record.TextureFolder, "C:\\out\\");
  record.TwoSided = 1;
  record.InheritParentLayer = 0;
  record.ReadEdges = 0;
  record.TextureCoordinates = 0;
  record.ReadMaterials = 0;
  record.TextureFiles = 0;
  record.ReadPoints = 0;
  record.MeshPerMaterialPair = 0;
  // "C:\m.skp" is 8 characters plus its zero, 9 bytes in all, which is the length the "short path
  // with its zero" case passes after kRequestFixedSize.
  std::strcpy(record.ModelPath, "C:\\m.skp");
  return record;
}

TEST(RequestRecord, CopiesEveryFieldOfAFullRecord) {
  SkpRequestRecord record = SampleRequest();
  // Setting the reserved fields to a non-zero value shows that a full record is still accepted
  // whatever they hold.
  record.Reserved1 = record.Reserved2 = 77;
  SkpSettings settings;
  ASSERT_TRUE(CopyRequestRecord(&record, sizeof record, settings));
  EXPECT_EQ(settings.SkipHidden, 1);
  EXPECT_EQ(settings.KeepOwnLayer, 0);
  EXPECT_EQ(settings.ReadViews, 0);
  EXPECT_EQ(settings.TextureFolder, "C:\\out\\");
  EXPECT_EQ(settings.TwoSided, 1);
  EXPECT_EQ(settings.InheritParentLayer, 0);
  EXPECT_EQ(settings.ReadEdges, 0);
  EXPECT_EQ(settings.TextureCoordinates, 0);
  EXPECT_EQ(settings.ReadMaterials, 0);
  EXPECT_EQ(settings.TextureFiles, 0);
  EXPECT_EQ(settings.ReadPoints, 0);
  EXPECT_EQ(settings.MeshPerMaterialPair, 0);
  EXPECT_EQ(settings.ModelPath, "C:\\m.skp");
}

TEST(RequestRecord, DefaultsBeforeAnyRequest) {
  SkpSettings settings;
  EXPECT_EQ(settings.SkipHidden, 0);
  EXPECT_EQ(settings.KeepOwnLayer, 1);
  EXPECT_EQ(settings.ReadViews, 1);
  EXPECT_EQ(settings.TwoSided, 0);
  EXPECT_EQ(settings.InheritParentLayer, 1);
  EXPECT_EQ(settings.MeshPerMaterialPair, 1);
  EXPECT_TRUE(settings.ModelPath.empty());
}

// Sizes and string contents: a record is taken only when every field it
// reads is inside cbData and both strings end within their fields.
TEST(RequestRecord, SizesAndTerminators) {
  // Size is the byte count passed to CopyRequestRecord and Path is the ModelPath expected after
  // acceptance. For example, kRequestFixedSize + 9 covers the whole path with its zero and is
  // accepted. kRequestFixedSize + 5 ends inside "C:\m.skp" before the zero and is refused.
  struct Case {
    const char* Name;
    size_t Size;
    bool FolderUnterminated;
    bool PathUnterminated;
    bool Accepted;
    const char* Path;
  } cases[] = {
      {"empty", 0, false, false, false, ""},
      {"fields without path", kRequestFixedSize, false, false, false, ""},
      {"short path with its zero", kRequestFixedSize + 9, false, false, true, "C:\\m.skp"},
      {"one byte of path: the zero", kRequestMinSize, false, false, true, ""},
      {"path cut before its zero", kRequestFixedSize + 5, false, false, false, ""},
      {"full record", sizeof(SkpRequestRecord), false, false, true, "C:\\m.skp"},
      {"longer than the record", sizeof(SkpRequestRecord) + 100, false, false, true, "C:\\m.skp"},
      {"folder without zero", sizeof(SkpRequestRecord), true, false, false, ""},
      {"path without zero in 260 bytes", sizeof(SkpRequestRecord) + 100, false, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The buffer holds at least one whole record plus one byte, and the bytes past the copied
    // record stay 'q'. A reader that ran past the path's zero into them would find no terminator
    // there.
    std::vector<char> bytes(std::max(c.Size, sizeof(SkpRequestRecord)) + 1, 'q');
    SkpRequestRecord record = SampleRequest();
    // Fills TextureFolder to its last byte, so the folder string has no zero inside its field.
    if (c.FolderUnterminated) std::memset(record.TextureFolder, 'f', sizeof record.TextureFolder);
    // Empties the path, so the only path byte that kRequestMinSize covers is its zero.
    if (std::strcmp(c.Name, "one byte of path: the zero") == 0) record.ModelPath[0] = '\0';
    std::memcpy(bytes.data(), &record, sizeof record);
    // Overwrites everything from the start of the path to the end of the buffer, so no zero occurs
    // anywhere from the path onward.
    if (c.PathUnterminated) std::memset(bytes.data() + kRequestFixedSize, 'p', bytes.size() - kRequestFixedSize);
    SkpSettings settings;
    // A sentinel value: after a refusal the settings must still hold it, which shows that a
    // refused record leaves them untouched.
    settings.ModelPath = "unchanged";
    bool accepted = CopyRequestRecord(bytes.data(), c.Size, settings);
    EXPECT_EQ(accepted, c.Accepted);
    EXPECT_EQ(settings.ModelPath, accepted ? c.Path : "unchanged");
  }
  SkpSettings settings;
  // A null pointer is refused even when the stated size is that of a full record.
  EXPECT_FALSE(CopyRequestRecord(nullptr, sizeof(SkpRequestRecord), settings));
}

// One layer and one face. This is enough for a load to produce messages and records if a refused
// request were served anyway.
constexpr const char* kOneFace =
    "{v7 pondrel fixture}\n"
    "layer 10 Layer0\n"
    "face 30 points=0,0,0;1,0,0;1,1,0\n";

// Refused requests: the helper sends nothing and waits until it is closed.
TEST(HostileRequest, RefusedRequestsSendNothing) {
  // Each argument list makes the harness send a malformed request: a wrong size, a path cut before
  // its zero, or a string without its terminator.
  const std::vector<std::vector<std::string>> refused = {
      {"--request-size", "300"},
      {"--request-size", std::to_string(kRequestFixedSize)},
      {"--request-size", std::to_string(kRequestFixedSize + 4)},  // the path is cut before its zero
      {"--unterminated", "folder"},
      {"--unterminated", "path"},
  };
  for (auto args : refused) {
    SCOPED_TRACE(args.back());
    // The helper waits after a refusal, so the harness closes it; without this option the run
    // would not end by itself.
    args.insert(args.end(), {"--close-after", "700"});
    LaunchResult run = RunFixture(kOneFace, args);
    EXPECT_TRUE(run.HasLine("request-answer 1"));
    // gtest evaluates the streamed message only when the expectation fails, so front() is called
    // only on a non-empty list.
    EXPECT_TRUE(run.OfKind("msg").empty()) << run.OfKind("msg").front()->Line;
    EXPECT_TRUE(run.OfKind("rec").empty());
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
}

// A window of another process (here: of the test program) that counts
// everything the helper would send it.
class ForeignWindow {
 public:
  // Waits up to 5 s for the worker thread to signal that the window exists, so Window() is set
  // before the test reads it.
  ForeignWindow() {
    m_Thread = CreateThread(nullptr, 0, &ForeignWindow::Run, this, 0, nullptr);
    WaitForSingleObject(m_Ready, 5000);
  }
  // WM_CLOSE leads DefWindowProcA to destroy the window, and WM_DESTROY then ends the message
  // loop. The thread must be told to stop this way before it is joined; otherwise the wait would
  // time out.
  ~ForeignWindow() {
    if (m_Window != nullptr) PostMessageA(m_Window, WM_CLOSE, 0, 0);
    WaitForSingleObject(m_Thread, 5000);
    CloseHandle(m_Thread);
    CloseHandle(m_Ready);
  }
  HWND Window() const { return m_Window; }
  long Received() const { return s_Received.load(); }

 private:
  // Counts WM_COPYDATA and every message id from SKPMSG_STATUS to SKPMSG_FILE_ACCEPTED.
  // WM_COPYDATA is answered with 1, as a handled copy.
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA || (message >= SKPMSG_STATUS && message <= SKPMSG_FILE_ACCEPTED)) ++s_Received;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return message == WM_COPYDATA ? 1 : DefWindowProcA(window, message, wParam, lParam);
  }
  // The window is created on this thread because messages for a window are dispatched on the
  // thread that created it, and this thread runs the loop.
  static DWORD WINAPI Run(void* self) {
    auto* foreign = static_cast<ForeignWindow*>(self);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PondrelForeignWindow";
    RegisterClassA(&wc);
    foreign->m_Window = CreateWindowA(wc.lpszClassName, "foreign", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                                      wc.hInstance, nullptr);
    // Signalled only after m_Window is assigned, so the waiting constructor sees the handle.
    SetEvent(foreign->m_Ready);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
  }

  // Static because Proc has no instance pointer. It is atomic because the window thread writes it
  // while the test thread reads it.
  static inline std::atomic<long> s_Received{0};
  // Created by the member initializer before the constructor body starts the thread. It is
  // manual-reset and starts unsignalled.
  HANDLE m_Ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE m_Thread = nullptr;
  HWND m_Window = nullptr;
};

// Only a window of the process that started the helper is taken as the
// launcher; a request that names any other sender is refused.
TEST(HostileRequest, SenderMustBeAWindowOfTheStartingProcess) {
  ForeignWindow foreign;
  ASSERT_NE(foreign.Window(), nullptr);
  // The foreign window's handle is passed as a decimal number; the other entries are keywords for
  // the harness.
  const std::vector<std::string> senders = {
      std::to_string(reinterpret_cast<uintptr_t>(foreign.Window())),  // another process's window
      "desktop", "none",
      "helper",  // the helper's own window
  };
  for (const std::string& sender : senders) {
    SCOPED_TRACE(sender);
    LaunchResult run = RunFixture(kOneFace, {"--sender", sender, "--close-after", "700"});
    EXPECT_TRUE(run.HasLine("request-answer 1"));
    EXPECT_TRUE(run.OfKind("msg").empty());
    EXPECT_TRUE(run.OfKind("rec").empty());
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
  // Nothing from any of the four runs reached the foreign window.
  EXPECT_EQ(foreign.Received(), 0);
}

// A second request, the same or naming another model, neither starts a
// second load nor changes the settings of the first.
TEST(HostileRequest, SecondRequestIsNotServed) {
  // The second model has two faces, so loading it would change the counts checked below.
  std::string otherModel = WriteFile(ScratchDir(), "other.skp",
                                     "{v7}\nlayer 10 Layer0\nface 30 points=0,0,0;1,0,0;1,1,0\n"
                                     "face 31 points=0,0,1;1,0,1;1,1,1\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--second-request"}, {"--second-request", "--second-model", otherModel}}) {
    SCOPED_TRACE(args.back());
    LaunchResult run = RunFixture(kOneFace, args);
    std::vector<std::string> sequence = run.Sequence();
    // Each of these lines occurring exactly once shows that only one load ran, whichever second
    // request was sent.
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1035 21 0"), 1);
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1045 0 1"), 2);  // one face, one face group
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1035 80 0"), 1);
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "rec 8"), 1);
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1038 0 0"), 1);
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
}

TEST(HostileRequest, RecordOfAnotherKindIsIgnored) {
  LaunchResult run = RunFixture(kOneFace, {"--other-kind"});
  // Both records are answered, and the load still ends with the line that ends the golden stream.
  EXPECT_EQ(run.OfKind("request-answer").size(), 2u);
  EXPECT_TRUE(run.HasLine("msg 1038 0 0"));
  EXPECT_EQ(run.HelperExitCode(), 0);
}

}  // namespace
}  // namespace pondrel::test
