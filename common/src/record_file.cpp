#include "mrs/record_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "mrs/file_io.h"
#include "mrs/paths.h"
#include "mrs/text_reader.h"

namespace mrs {
namespace {

// Sounding-file lines are examined up to this many characters.
constexpr std::size_t kSoundingLineLimit = 255;

int toInt(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Token readers of the record layout: a missing token (end of file) reads as 0, like a
// token that is not a number.
struct RecordTokens {
    explicit RecordTokens(std::string text) : reader(std::move(text)) {}
    TokenReader reader;
    bool ended = false;

    double real() {
        // "nan" and "inf" are not values any instrument writes; they read as 0 like any
        // other token that is not a number, and the reader counts them for a warning.
        double v = 0.0;
        if (!reader.nextDouble(v)) ended = true;
        return v;
    }
    int integer() {
        std::string token;
        if (!reader.next(token)) {
            ended = true;
            return 0;
        }
        return toInt(toLong(token));
    }
    void skip(int n) {
        for (int i = 0; i < n; ++i) real();
    }
};

enum class FileState { Absent, Unusable, Usable };

// The text of a record file, or why it cannot be one. The scan and the reader use the same
// test, so that both count the same files.
FileState loadRecordText(const std::string& path, std::string& text, std::string& problem) {
    problem.clear();
    if (!fileExists(path)) return FileState::Absent;
    std::string error;
    auto content = readWholeFile(path, &error, 64u << 20);
    if (!content) {
        problem = error + "; record skipped";
        return FileState::Unusable;
    }
    if (looksBinary(*content)) {
        problem = path + ": not a text record file; record skipped";
        return FileState::Unusable;
    }
    TokenReader check(*content);
    check.setMaxTokenLength(kMaxRecordTokenLength);
    std::string token;
    std::size_t tokens = 0, numbers = 0;
    while (check.next(token)) {
        ++tokens;
        if (check.failed()) {
            problem = path + ": " + check.error() + "; record skipped";
            return FileState::Unusable;
        }
        // A token read as a number: the whole of it, or a number at its start.
        if (numbers == 0 && (isNumber(token) || toDouble(token) != 0.0)) ++numbers;
    }
    if (tokens == 0) {
        problem = path + ": empty record file; record skipped";
        return FileState::Unusable;
    }
    // Nothing but words (or values that are not finite): as empty as a file without text.
    if (numbers == 0) {
        problem = path + ": no number in the record file; record skipped";
        return FileState::Unusable;
    }
    text = std::move(*content);
    return FileState::Usable;
}

void readHeader(RecordTokens& tokens, RecordHeader& header) {
    for (int& v : header.h) v = tokens.integer();
}

// The first lines of the sounding file, each cut to the examined length; missing lines are
// empty.
std::vector<std::string> soundingLines(const std::string& soundingPath, std::size_t count,
                                       bool* exists) {
    std::vector<std::string> lines;
    auto content = readWholeFile(soundingPath);
    if (exists) *exists = content.has_value();
    if (!content) return lines;
    TokenReader reader(std::move(*content));
    std::string line;
    while (lines.size() < count && reader.readLine(line)) {
        if (line.size() > kSoundingLineLimit) line.resize(kSoundingLineLimit);
        lines.push_back(line);
    }
    lines.resize(count);
    return lines;
}

// Files of the folder named B.N or B.0N with N above the last record number, in order.
std::vector<std::string> recordFilesBeyondLast(const std::string& basePath) {
    namespace fs = std::filesystem;
    const fs::path base(basePath);
    const std::string stem = base.filename().string() + ".";
    const fs::path folder = base.parent_path();
    std::vector<std::pair<long, std::string>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
        const std::string digits = name.substr(stem.size());
        if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long n = std::stol(digits);
        if (n > kMaxRecordNumber) found.emplace_back(n, (folder / name).string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& f : found) names.push_back(std::move(f.second));
    return names;
}

}  // namespace

std::string recordFileName(const std::string& basePath, RawFormat format, int recordNumber) {
    const char* dot = format == RawFormat::DotZero ? ".0" : ".";
    return basePath + dot + std::to_string(recordNumber);
}

float sampleIntervalMs(double f0) { return 4000.0f / static_cast<float>(f0); }

double pulseMoment(float sumRe, float sumIm, float dtMs, bool calibrated) {
    double re = sumRe, im = sumIm;
    double q = static_cast<double>(dtMs) * std::sqrt(re * re + im * im);
    return calibrated ? q : q * kUncalibratedCurrentScale;
}

DataSetPaths dataSetPaths(const std::string& soundingPath) {
    return {soundingPath, basePath(soundingPath)};
}

bool currentCalibrated(const DataSetPaths& paths) {
    bool exists = false;
    std::vector<std::string> lines = soundingLines(paths.soundingPath, 5, &exists);
    if (!exists) return false;
    return lines[3].compare(0, 4, "File") == 0 || lines[4].compare(0, 4, "File") == 0;
}

DataSetScan scanDataSet(const DataSetPaths& paths) {
    const std::string& basePath = paths.basePath;
    DataSetScan scan;
    scan.currentCalibrated = currentCalibrated(paths);

    // B.N files: Dotted unless one of them shows the three-token first line of the
    // oldest instruments, whose fourth token is then the noise count h0.
    bool legacy = false;
    int dottedCount = 0;
    std::vector<int> dottedNumbers, zeroNumbers;
    double dottedF0 = 0;
    int dottedLoop = 0;
    RecordHeader dottedHeader;
    std::string dottedSource;
    std::string text, problem;
    for (int n = 1; n <= kMaxRecordNumber; ++n) {
        std::string path = recordFileName(basePath, RawFormat::Dotted, n);
        FileState state = loadRecordText(path, text, problem);
        if (state == FileState::Unusable) scan.skipped.push_back(problem);
        if (state != FileState::Usable) continue;
        {
            RecordTokens first(text);
            first.skip(3);
            if (first.integer() > 15) legacy = true;
        }
        ++dottedCount;
        dottedNumbers.push_back(n);
        RecordTokens tokens(text);
        if (legacy) {
            dottedF0 = tokens.real();
            tokens.skip(2);
            dottedLoop = 1;
        } else {
            dottedF0 = tokens.real();
            tokens.skip(2);
            dottedLoop = tokens.integer();
            tokens.skip(5);
        }
        readHeader(tokens, dottedHeader);
        dottedSource = path;
    }

    int zeroCount = 0;
    double zeroF0 = 0;
    int zeroLoop = 0;
    RecordHeader zeroHeader;
    std::string zeroSource;
    for (int n = 1; n <= kMaxRecordNumber; ++n) {
        std::string path = recordFileName(basePath, RawFormat::DotZero, n);
        FileState state = loadRecordText(path, text, problem);
        if (state == FileState::Unusable) scan.skipped.push_back(problem);
        if (state != FileState::Usable) continue;
        RecordTokens tokens(text);
        zeroF0 = tokens.real();
        tokens.skip(2);
        zeroLoop = tokens.integer();
        tokens.skip(5);
        readHeader(tokens, zeroHeader);
        zeroSource = path;
        ++zeroCount;
        zeroNumbers.push_back(n);
    }

    if (zeroCount >= dottedCount) {
        scan.format = RawFormat::DotZero;
        scan.count = zeroCount;
        scan.f0 = zeroF0;
        scan.loopType = zeroLoop;
        scan.header = zeroHeader;
        scan.headerSource = zeroSource;
        scan.numbers = zeroNumbers;
    } else {
        scan.format = legacy ? RawFormat::Legacy : RawFormat::Dotted;
        scan.count = dottedCount;
        scan.f0 = dottedF0;
        scan.loopType = dottedLoop;
        scan.header = dottedHeader;
        scan.headerSource = dottedSource;
        scan.numbers = dottedNumbers;
    }
    scan.beyondLast = recordFilesBeyondLast(basePath);
    return scan;
}

std::vector<std::string> recordScanNotes(const DataSetScan& scan, const std::string& basePath) {
    std::vector<std::string> notes;
    if (!scan.numbers.empty()) {
        std::string missing;
        int gaps = 0;
        for (int n = 1; n < scan.numbers.back(); ++n) {
            if (std::find(scan.numbers.begin(), scan.numbers.end(), n) != scan.numbers.end()) continue;
            missing += (gaps++ ? ", " : "") + recordFileName(basePath, scan.format, n);
        }
        if (gaps > 0) {
            notes.push_back(std::to_string(gaps) + (gaps == 1 ? " record file is" : " record files are") +
                            " missing from the set: " + missing + "; the " +
                            std::to_string(scan.count) + " found are read as records 1 .. " +
                            std::to_string(scan.count) + " in the order of their numbers");
        }
    }
    if (!scan.beyondLast.empty()) {
        std::string names;
        for (std::size_t i = 0; i < scan.beyondLast.size(); ++i) names += (i ? ", " : "") + scan.beyondLast[i];
        notes.push_back("record files beyond the " + std::to_string(kMaxRecordNumber) +
                        "th are not read: " + names);
    }
    return notes;
}

std::string tooFewRecordsDetail(const DataSetScan& scan, const std::string& basePath) {
    std::string found;
    for (std::size_t i = 0; i < scan.numbers.size(); ++i) {
        found += (i ? ", " : "") + recordFileName(basePath, scan.format, scan.numbers[i]);
    }
    const std::string last = std::to_string(kMaxRecordNumber);
    return std::to_string(scan.count) + (scan.count == 1 ? " record file" : " record files") +
           " found" + (found.empty() ? std::string() : " (" + found + ")") +
           ", at least 4 needed; looked for " + basePath + ".1 ... ." + last + " and .01 ... .0" + last;
}

int sampleCapacity(const RecordHeader& header, int windowSamples) {
    int capacity = windowSamples;
    for (int i : {0, 2, 4, 8, 10}) {
        if (header[i] > kMaxSignalSamples) return 0;
        capacity = std::max(capacity, header[i] + 1);
    }
    return capacity;
}

bool readRecord(const std::string& basePath, RawFormat format, int recordNumber,
                const RecordReadContext& context, RecordHeader& header, RawRecord& record,
                std::string* problem) {
    std::string text, why;
    std::string path = recordFileName(basePath, format, recordNumber);
    FileState state = loadRecordText(path, text, why);
    if (problem) *problem = why;
    if (state != FileState::Usable) return false;

    const int capacity = std::max(0, context.capacity);
    record = RawRecord{};
    record.recordNumber = recordNumber;
    RecordTokens tokens(std::move(text));

    long lines = 0;
    if (format == RawFormat::Legacy) {
        record.f0 = tokens.real();
        record.phaseOffset1 = tokens.integer();
        record.phaseOffset2 = tokens.integer();
        record.loopType = 1;
        lines = header.fid1Samples();
    } else {
        record.f0 = tokens.real();
        record.phaseOffset1 = tokens.real();
        record.phaseOffset2 = tokens.real();
        record.loopType = tokens.integer();
        record.auxA = tokens.real();
        record.auxB = tokens.real();
        tokens.skip(2);
        lines = tokens.integer();
    }
    lines = std::clamp<long>(lines, 0, capacity);

    readHeader(tokens, header);
    record.header = header;

    for (auto& column : record.columns) column.assign(static_cast<std::size_t>(capacity) + 1, 0.0);
    float pulse1Re = 0, pulse1Im = 0, pulse2Re = 0, pulse2Im = 0;
    int j = 0;
    for (; j < lines; ++j) {
        if (tokens.reader.atEnd()) {
            record.truncated = true;
            break;
        }
        double s[13];
        for (double& v : s) v = tokens.real();
        // A file that stops inside this line keeps what the line has; the rest is 0.
        record.truncated = record.truncated || tokens.ended;
        const std::size_t row = static_cast<std::size_t>(j);
        record.columns[0][row] = s[1];
        record.columns[1][row] = s[2];
        record.columns[2][row] = s[5];
        record.columns[3][row] = s[6];
        record.columns[4][row] = s[9];
        record.columns[5][row] = s[10];
        record.columns[6][row] = s[11];
        record.columns[7][row] = s[12];
        pulse1Re += static_cast<float>(s[3]);
        pulse1Im += static_cast<float>(s[4]);
        pulse2Re += static_cast<float>(s[7]);
        pulse2Im += static_cast<float>(s[8]);
    }
    record.sampleLines = j;
    record.replacedValues = tokens.reader.nonFiniteWarning(path);

    if (format != RawFormat::Legacy) {
        record.q1 = pulseMoment(pulse1Re, pulse1Im, context.dtMs, context.currentCalibrated);
        record.q2 = pulseMoment(pulse2Re, pulse2Im, context.dtMs, context.currentCalibrated);
    }
    return true;
}

LegacyTable readLegacyTable(const DataSetPaths& paths, int count) {
    LegacyTable table;
    count = std::clamp(count, 0, kMaxRecordNumber);
    table.q1.assign(static_cast<std::size_t>(count), 0.0);
    auto content = readWholeFile(paths.soundingPath);
    if (!content) return table;
    RecordTokens tokens(std::move(*content));
    table.loopType = tokens.integer();
    tokens.skip(7);  // row 0
    for (int k = 0; k < count; ++k) {
        table.q1[static_cast<std::size_t>(k)] = tokens.real();
        tokens.skip(6);  // amplitude, decay time, two auxiliary values, 10 x frequency, phase
    }
    return table;
}

double readLoopSize(const DataSetPaths& paths, std::string* examinedLine) {
    bool exists = false;
    std::vector<std::string> lines = soundingLines(paths.soundingPath, 3, &exists);
    if (examinedLine) examinedLine->clear();
    if (!exists) return -1;
    const std::string* line = &lines[1];
    if (line->compare(0, 1, "L") != 0) line = &lines[2];
    if (examinedLine) *examinedLine = *line;
    if (line->compare(0, 1, "L") == 0) return -1;
    std::size_t dash = std::string::npos;
    for (std::size_t i = 5; i <= 30 && i < line->size(); ++i) {
        if ((*line)[i] == '-') dash = i;
    }
    std::string_view number(*line);
    if (dash != std::string::npos) number.remove_prefix(dash + 1);
    return toDouble(number);
}

}  // namespace mrs
