// Project files field by field: every member of the nine pane slots and of the settings tail
// carries values of its own through the save and the load, and every text of a file without
// terminators ends in its field where the program reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "driverdata/project_file.h"
#include "driverdata/record_validation.h"
#include "file_test_support.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "platform/record_fields.h"
#include "record_test_support.h"

namespace {

constexpr size_t Project_Bytes = sizeof(Project_Record);
constexpr size_t Tail_Offset = offsetof(Project_Record, tail);

// Every member of a pane record in file order; element parameter p and the other floats name
// what a value that is not a number becomes (a cleared pane's parameter, 1 + 0j, 0 dB). The
// counts lie within the tables they count.
std::vector<Record_Field> PaneFields() {
#define AT(member) offsetof(Pane_Record, member)
    static const char* const Param_Names[Element_Param_Count] = {
        "Element_Table [0]",  "Element_Table [1]",  "Element_Table [2]",  "Element_Table [3]",
        "Element_Table [4]",  "Element_Table [5]",  "Element_Table [6]",  "Element_Table [7]",
        "Element_Table [8]",  "Element_Table [9]",  "Element_Table [10]", "Element_Table [11]",
        "Element_Table [12]", "Element_Table [13]", "Element_Table [14]", "Element_Table [15]"};
    // A cleared pane: band edges of 100 Hz and 10 kHz, 1 kHz, include and polarity 1.
    constexpr float Cleared[Element_Param_Count] = {0, 0, 100, 10000, 0, 0, 1000, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    constexpr size_t Row = sizeof(float) * Element_Param_Count, Response = sizeof(Driver_Response);
    std::vector<Record_Field> fields = {
        Ints("Node_Count", AT(Node_Count)).Within(0, Max_Nodes),
        Ints("Wire_Count", AT(Wire_Count)).Within(0, Max_Wires),
        Ints("Tool_Mode", AT(Tool_Mode)),
        Ints("Element_Count", AT(Element_Count)).Within(0, Max_Elements),
    };
    for (int p = 0; p < Element_Param_Count; ++p)
        fields.push_back(Floats(Param_Names[p], AT(Element_Table) + 4 * p, Max_Elements).Every(Row).Fresh(Cleared[p]));
    const std::vector<Record_Field> rest = {
        Ints("Wires", AT(Wires), Max_Wires * Wire_Columns),
        Bytes("Reserved_Grid", AT(Reserved_Grid), sizeof(Pane_Record::Reserved_Grid)),
        Ints("Nodes", AT(Nodes), Max_Nodes * Max_Node_Points * 2),
        Ints("Element_Layout", AT(Element_Layout), Max_Elements * Layout_Columns),
        Floats("Correction re", AT(Correction), Max_Elements * Element_Bins).Every(sizeof(Complex)).Fresh(1.0f),
        Floats("Correction im", AT(Correction) + 4, Max_Elements * Element_Bins).Every(sizeof(Complex)),
        Floats("Driver_Responses re", AT(Driver_Responses), Max_Elements)
            .Runs(Element_Bins)
            .Every(Response)
            .Fresh(1.0f),
        Floats("Driver_Responses im", AT(Driver_Responses) + 4 * Element_Bins, Max_Elements)
            .Runs(Element_Bins)
            .Every(Response),
        Floats("Driver_Responses level", AT(Driver_Responses) + 8 * Element_Bins, Max_Elements).Every(Response),
        Texts("Driver_Names", AT(Driver_Names), Path_Text, Max_Elements),
        Texts("Driver_Paths", AT(Driver_Paths), Path_Text, Max_Elements),
    };
    fields.insert(fields.end(), rest.begin(), rest.end());
    return fields;
#undef AT
}

// A member of the settings tail; a moved one is saved from its working variable and loaded
// into it (member `moved` of the working state).
struct Tail_Field {
    Record_Field field;
    int* Project_Working_State::*moved = nullptr;
    // The save writes it from elsewhere than the record: a moved setting, or a run it clears.
    bool FromOutside() const { return moved || field.kind == Field_Kind::Zero; }
};

// Every member of the tail in file order, the enumerated settings within the ranges the reader
// accepts and a KZR gain the unpack keeps; one that is not a number becomes 0.5.
std::vector<Tail_Field> TailFields() {
#define AT(member) offsetof(Project_Settings_Tail, member)
    using S = Project_Working_State;
    constexpr size_t Window = sizeof(Output_Window_Entry), Windows = AT(Output_Windows);
    return {
        {Texts("Opened_Project_Path", AT(Opened_Project_Path), Path_Text)},
        {Bytes("reserved_2048", AT(reserved_2048), 3180)},
        {Bytes("reserved_5228", AT(reserved_5228), 16)},
        {Ints("SX_Sampling", AT(SX_Sampling)).Within(0, 2)},
        {Bytes("reserved_5248", AT(reserved_5248), 4)},
        {Ints("System_Config", AT(System_Config))},
        {Bytes("reserved_5256", AT(reserved_5256), 4)},
        {Ints("Volume_Position", AT(Volume_Position)).Within(0, 66)},
        {Bytes("reserved_5264", AT(reserved_5264), 4)},
        {Ints("SPL_Only_EQ", AT(SPL_Only_EQ))},
        {Ints("Bass_Mode", AT(Bass_Mode)).Within(0, 3), &S::Bass_Mode},
        {Bytes("reserved_5276", AT(reserved_5276), 4)},
        {Ints("Lp_Wide_Window", AT(Lp_Wide_Window)).Within(0, 1), &S::Lp_Wide_Window},
        {Ints("Inputs_Mode", AT(Inputs_Mode)).Within(0, 3), &S::Inputs_Mode},
        {Ints("Output_Layout", AT(Output_Layout)).Within(0, 2), &S::Output_Layout},
        {Ints("Sample_24Bit_Flag", AT(Sample_24Bit_Flag)).Within(0, 1), &S::Sample_24Bit_Flag},
        {Bytes("reserved_5296", AT(reserved_5296), 8)},
        {Ints("Preferred_Capture_Device", AT(Preferred_Capture_Device)).Within(0, INT32_MAX),
         &S::Preferred_Capture_Device},
        {Zeros("zeroed_5308", AT(zeroed_5308), 7)},
        {Ints("Preferred_Render_Device", AT(Preferred_Render_Device)).Within(0, INT32_MAX),
         &S::Preferred_Render_Device},
        {Ints("Spare_Device_Int", AT(Spare_Device_Int)), &S::Spare_Device_Int},
        {Zeros("zeroed_5344", AT(zeroed_5344), 6)},
        {Texts("Hotkey_Output_Texts", AT(Hotkey_Output_Texts), Hotkey_Text_Size, Hotkey_Text_Count)},
        {Ints("SX_Buffer_Size", AT(SX_Buffer_Size)).Within(0, 3), &S::SX_Buffer_Size},
        {Ints("Render_Waits_First_Block", AT(Render_Waits_First_Block)).Within(0, 1)},
        {Ints("Fifo_Preroll_Blocks", AT(Fifo_Preroll_Blocks)).Within(0, 4)},
        {Ints("Capture_Waits_Render_Ready", AT(Capture_Waits_Render_Ready)).Within(0, 1)},
        {Bytes("reserved_5784", AT(reserved_5784), 24)},
        {Floats("KZR_Gain", AT(KZR_Gain)).Within(1, 9).Fresh(Default_KZR_Gain)},
        {Bytes("reserved_5812", AT(reserved_5812), 36)},
        // Word 0 of window entry 17 is Ir_Opt_Method; the types of outputs 1..16 are checked.
        {Ints("Output_Window_Length 1..17", Windows, 17).Every(Window)},
        {Ints("Ir_Opt_Method", Windows + 17 * Window).Within(0, 1), &S::Ir_Opt_Method},
        {Ints("Output_Window_Length 19..32", Windows + 18 * Window, 14).Every(Window)},
        {Ints("Output_Window_Type 1..16", Windows + 4, 16).Every(Window).Within(0, 9)},
        {Ints("Output_Window_Type 17..32", Windows + 16 * Window + 4, 16).Every(Window)},
        {Bytes("Output_Windows reserved", Windows + 8, 24, Output_Window_Entries).Every(Window)},
    };
#undef AT
}

int32_t IntOf(const Record_Field& f, uint64_t seed, Field_Values values) {
    int32_t value;
    FieldElement(f, seed, 0, values, reinterpret_cast<unsigned char*>(&value));
    return value;
}

class ProjectRoundTrip : public ::testing::Test {
protected:
    // 1.2 GB of records, allocated once for the suite.
    static void SetUpTestSuite() {
        for (auto& pane : panes) pane = static_cast<Pane_Record*>(std::malloc(sizeof(Pane_Record)));
        for (auto& record : records) record = static_cast<Project_Record*>(std::malloc(Project_Bytes));
    }
    static void TearDownTestSuite() {
        for (auto& pane : panes) std::free(pane);
        for (auto& record : records) std::free(record);
    }
    void SetUp() override {
        RecordMessageBoxes();
        current = records[0];
        spare = records[1];
        for (float*& f : firs) f = fir.data();
        for (int k = 0; k < Channel_Count; ++k) paneRecordsBefore[k] = Pane_Records[k];
    }
    void TearDown() override {
        records[0] = current;
        records[1] = spare;
        for (int k = 0; k < Channel_Count; ++k) Pane_Records[k] = paneRecordsBefore[k];
        SetMessageBoxFunction(nullptr);
    }

    Project_Working_State State() {
        return {panes, firs, &moved[0], &moved[1], &moved[2], &moved[3], &moved[4], &moved[5], &moved[6],
                &moved[7], &moved[8], &moved[9], &workChannel};
    }
    Project_Record_Blocks Blocks() {
        return {[]() -> Project_Record* { return nullptr; }, [](Project_Record*) {}, &spare};
    }

    // Each pane's fields with the values of its slot (slot k is instance k + 1).
    static void PutPane(Pane_Record* pane, int k, const std::vector<Record_Field>& fields, Field_Values values) {
        for (size_t i = 0; i < fields.size(); ++i)
            PutField(InRecord(pane, fields[i]), fields[i], FieldSeed(i, k + 1), values);
    }
    // Writes the current record as a project file and loads it into the spare, which first
    // holds other bytes, as do the pane records.
    int LoadCurrentAsFile(const std::string& path) {
        MakeSparseFile(path, Project_Bytes, 0, current, Project_Bytes);
        std::memset(spare, 0x5A, Project_Bytes);
        for (Pane_Record* pane : panes) std::memset(pane, 0x5A, sizeof(Pane_Record));
        ClearRecordedMessageBoxes();
        const int loaded = LoadProjectFile(nullptr, path.c_str(), current, Blocks(), State());
        std::remove(path.c_str());
        return loaded;
    }
    static void ExpectPane(const Pane_Record* pane, int k, const std::vector<Record_Field>& fields, const char* where) {
        const std::string place = std::string(where) + ", slot " + std::to_string(k + 1);
        for (size_t i = 0; i < fields.size(); ++i)
            ExpectFieldInRecord(pane, fields[i], FieldSeed(i, k + 1), Field_Values::Saved, place);
    }

    static inline Pane_Record* panes[Channel_Count] = {};
    static inline Project_Record* records[2] = {};
    Project_Record* current = nullptr;
    Project_Record* spare = nullptr;
    Pane_Record* paneRecordsBefore[Channel_Count] = {};
    std::vector<float> fir = std::vector<float>(Fir_Floats_Cleared);
    float* firs[Output_Port_Count] = {};
    int moved[10] = {};
    int32_t workChannel = 3;
    Test_Folder folder;
};

// The save writes every pane field from the pane records, every moved setting from its working
// variable, every live one from the tail, and clears the two runs; the load brings each back
// into pane records, working variables and a record that held other values.
TEST_F(ProjectRoundTrip, EveryFieldOfEverySlotAndOfTheTailRoundTripsAtItsOffset) {
    const std::vector<Record_Field> paneFields = PaneFields();
    const std::vector<Tail_Field> tailFields = TailFields();
    const std::vector<Record_Field> tailTable = FieldsOf(tailFields);
    ExpectFieldsTileTheRecord(paneFields, sizeof(Pane_Record));
    ExpectFieldsTileTheRecord(tailTable, sizeof(Project_Settings_Tail));

    for (int k = 0; k < Channel_Count; ++k) PutPane(panes[k], k, paneFields, Field_Values::Saved);
    std::memset(current->panes, 0x5A, sizeof current->panes);
    Project_Working_State state = State();
    for (size_t i = 0; i < tailFields.size(); ++i) {
        const Tail_Field& t = tailFields[i];
        PutField(InRecord(&current->tail, t.field), t.field, FieldSeed(i),
                 t.FromOutside() ? Field_Values::Other : Field_Values::Saved);
        if (t.moved) *(state.*t.moved) = IntOf(t.field, FieldSeed(i), Field_Values::Saved);
    }
    const std::string path = folder.File("Every.hif");
    ASSERT_EQ(StoreProjectFile(nullptr, path.c_str(), *current, state), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(RecordFileLength(path.c_str()), 303332072);
    for (int k = 0; k < Channel_Count; ++k)
        ExpectFileFields(path, k * sizeof(Pane_Record), paneFields, k + 1, Field_Values::Saved);
    ExpectFileFields(path, Tail_Offset, tailTable, 0, Field_Values::Saved);
    ASSERT_FALSE(HasFailure()) << "the file does not hold what was saved; the load is not tried";

    for (Pane_Record* pane : panes) std::memset(pane, 0x5A, sizeof(Pane_Record));
    std::memset(spare, 0x5A, Project_Bytes);
    for (size_t i = 0; i < tailFields.size(); ++i)
        if (tailFields[i].moved) *(state.*tailFields[i].moved) = IntOf(tailTable[i], FieldSeed(i), Field_Values::Other);
    ASSERT_EQ(LoadProjectFile(nullptr, path.c_str(), current, Blocks(), state), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    for (int k = 0; k < Channel_Count; ++k) {
        ExpectPane(panes[k], k, paneFields, "in the pane record");
        ExpectPane(&current->panes[k], k, paneFields, "in the record read");
    }
    for (size_t i = 0; i < tailFields.size(); ++i) {
        const Tail_Field& t = tailFields[i];
        ExpectFieldInRecord(&current->tail, t.field, FieldSeed(i), Field_Values::Saved, "in the tail read");
        if (t.moved) {
            EXPECT_EQ(*(state.*t.moved), IntOf(t.field, FieldSeed(i), Field_Values::Saved)) << t.field.name << " moved";
        }
    }
    EXPECT_EQ(workChannel, 0);
    std::remove(path.c_str());
}

// Every text of a file fills its field to the last byte. The tail's end inside their fields
// in the record read; a slot keeps its bytes as the file holds them, and its driver names and
// paths end inside their fields once the pane opens into the Work_Network, the one place that
// reads them as texts. No member beside a text changes.
TEST_F(ProjectRoundTrip, EveryTextOfAFileWithoutTerminatorsEndsInItsField) {
    const std::vector<Record_Field> paneFields = PaneFields();
    const std::vector<Record_Field> tailTable = FieldsOf(TailFields());
    for (int k = 0; k < Channel_Count; ++k) PutPane(&current->panes[k], k, paneFields, Field_Values::Unterminated);
    for (size_t i = 0; i < tailTable.size(); ++i)
        PutField(InRecord(&current->tail, tailTable[i]), tailTable[i], FieldSeed(i), Field_Values::Unterminated);
    ASSERT_EQ(LoadCurrentAsFile(folder.File("Unterminated.hif")), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    for (size_t i = 0; i < tailTable.size(); ++i) {
        const Record_Field& f = tailTable[i];
        if (f.kind == Field_Kind::Text)
            ExpectTextsTerminated(InRecord(&current->tail, f), f, FieldSeed(i), "in the tail read");
        else
            ExpectFieldInRecord(&current->tail, f, FieldSeed(i), Field_Values::Saved, "beside the tail's texts");
    }
    for (int k = 0; k < Channel_Count; ++k) {
        const std::string slot = "slot " + std::to_string(k + 1);
        for (size_t i = 0; i < paneFields.size(); ++i)
            ExpectFieldInRecord(panes[k], paneFields[i], FieldSeed(i, k + 1), Field_Values::Unterminated, slot);
        Pane_Records[k] = panes[k];
        LoadPaneRecord(k + 1);
        for (size_t i = 0; i < paneFields.size(); ++i) {
            const Record_Field& f = paneFields[i];
            if (f.kind != Field_Kind::Text) continue;
            char(*work)[Path_Text] = f.offset == offsetof(Pane_Record, Driver_Names) ? Element_Driver_Names
                                                                                     : Element_Driver_Paths;
            ExpectTextsTerminated({reinterpret_cast<unsigned char*>(work), Path_Text}, f, FieldSeed(i, k + 1),
                                  "in the Work_Network of " + slot);
        }
    }
}

// Every float of every slot and the tail's KZR gain is not a number or infinite: each loads as
// a fresh record holds it, with one message naming the file, and every other member as the
// file holds it.
TEST_F(ProjectRoundTrip, EveryFloatThatIsNotANumberLoadsAsAFreshRecordHoldsIt) {
    const std::vector<Record_Field> paneFields = PaneFields();
    const std::vector<Record_Field> tailTable = FieldsOf(TailFields());
    for (int k = 0; k < Channel_Count; ++k) {
        PutPane(&current->panes[k], k, paneFields, Field_Values::Saved);
        for (const Record_Field& f : paneFields)
            if (RepairedWhenNotANumber(f)) PutNotANumbers(&current->panes[k], f);
    }
    for (size_t i = 0; i < tailTable.size(); ++i) {
        PutField(InRecord(&current->tail, tailTable[i]), tailTable[i], FieldSeed(i), Field_Values::Saved);
        if (RepairedWhenNotANumber(tailTable[i])) PutNotANumbers(&current->tail, tailTable[i]);
    }
    const std::string path = folder.File("NotNumbers.hif");
    ASSERT_EQ(LoadCurrentAsFile(path), 1);
    ExpectOneWarning(path + "\n\n" + Values_Repaired_Text);

    for (int k = 0; k < Channel_Count; ++k) {
        const std::string slot = "slot " + std::to_string(k + 1);
        for (size_t i = 0; i < paneFields.size(); ++i) {
            const Record_Field& f = paneFields[i];
            if (RepairedWhenNotANumber(f))
                ExpectFresh(panes[k], f, slot);
            else
                ExpectFieldInRecord(panes[k], f, FieldSeed(i, k + 1), Field_Values::Saved, slot);
        }
    }
    for (size_t i = 0; i < tailTable.size(); ++i) {
        const Record_Field& f = tailTable[i];
        if (RepairedWhenNotANumber(f))
            ExpectFresh(&current->tail, f, "in the tail read");
        else
            ExpectFieldInRecord(&current->tail, f, FieldSeed(i), Field_Values::Saved, "in the tail read");
    }
}

}  // namespace
