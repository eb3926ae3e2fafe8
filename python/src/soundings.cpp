// QUARN soundings: the records of a data set as the processing reads them, and the
// synthetic record and sounding files as the forward modelling writes them.
#include "bindings.h"
#include "mrs/inversion/sounding_processing.h"
#include "mrs/record_file.h"
#include "mrs/synthetic_files.h"
#include "mrs/text_reader.h"

namespace mrs::python {
namespace {

const char* formatName(RawFormat format) {
    switch (format) {
        case RawFormat::Dotted: return "dotted";
        case RawFormat::Legacy: return "legacy";
        case RawFormat::DotZero: return "dotzero";
    }
    return "?";
}

py::array_t<int> headerArray(const RecordHeader& h) { return copyOf(h.h.data(), {11}); }

// One record of a data set as read for the processing.
struct Record {
    RawRecord raw;
    std::string path;
};

// A data set: the scan and every record found, read as the processing reads them.
struct DataSet {
    DataSetPaths paths;
    DataSetScan scan;
    int windowSamples = 0;
    int capacity = 0;
    std::vector<Record> records;
    std::vector<std::string> warnings;
};

DataSet readDataSet(const std::filesystem::path& soundingPath, int windowMs) {
    DataSet set;
    set.paths = dataSetPaths(soundingPath.string());
    if (!std::filesystem::exists(soundingPath)) {
        throw MissingFile("Could not open file " + set.paths.basePath);
    }
    set.scan = scanDataSet(set.paths);
    set.warnings = set.scan.skipped;
    if (set.scan.count == 0) throw Error("no record files of the data set " + set.paths.basePath);
    const float dtMs = sampleIntervalMs(set.scan.f0);
    if (!(set.scan.f0 > 0) || !std::isfinite(dtMs)) {
        throw Error("reference frequency of the records is not a positive number");
    }
    set.windowSamples = inversion::windowSamples(windowMs, set.scan.header, dtMs);
    set.capacity = sampleCapacity(set.scan.header, set.windowSamples);
    if (set.capacity == 0) {
        throw Error("sample counts of the record header of " + set.scan.headerSource +
                    " exceed " + std::to_string(kMaxSignalSamples) + " samples");
    }
    LegacyTable legacy;
    if (set.scan.format == RawFormat::Legacy) legacy = readLegacyTable(set.paths, set.scan.count);
    const RecordReadContext context{set.capacity, dtMs, set.scan.currentCalibrated};
    RecordHeader running = set.scan.header;
    for (int N = 1; N <= kMaxRecordNumber && static_cast<int>(set.records.size()) < set.scan.count; ++N) {
        Record r;
        std::string problem;
        if (!readRecord(set.paths.basePath, set.scan.format, N, context, running, r.raw, &problem)) {
            if (!problem.empty()) set.warnings.push_back(problem);
            continue;
        }
        if (set.scan.format == RawFormat::Legacy) {
            r.raw.q1 = legacy.q1[set.records.size()];
        }
        r.path = recordFileName(set.paths.basePath, set.scan.format, N);
        if (!r.raw.replacedValues.empty()) set.warnings.push_back(r.raw.replacedValues);
        set.records.push_back(std::move(r));
    }
    return set;
}

// Synthetic record files: parsed in full (all twelve columns), so that a record read and
// written again is the file it came from.
SyntheticRecord parseSyntheticRecord(const std::string& text, const std::string& path,
                                     SampleLineStyle* style) {
    TokenReader reader(text);
    std::array<double, 9> first{};
    for (double& v : first) {
        if (!reader.nextDouble(v)) throw Error(path + ": the file ends inside its first line");
    }
    SyntheticRecord rec;
    rec.frequencyHz = first[0];
    rec.loopType = truncToInt(first[3]);
    const int rows = truncToInt(first[8]);
    if (rows < 0 || rows > kMaxSignalSamples) {
        throw Error(path + ": " + std::to_string(rows) + " sample lines announced, more than the " +
                    std::to_string(kMaxSignalSamples) + " a record file may hold");
    }
    for (int& h : rec.header.h) {
        long v = 0;
        if (!reader.nextLong(v)) throw Error(path + ": the file ends inside its header line");
        h = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
    }
    rec.resize(rows);
    rec.dtMs = 4000.0 / rec.frequencyHz;
    for (int m = 0; m < rows; ++m) {
        double time = 0;
        if (!reader.nextDouble(time)) throw Error(path + ": the file ends inside its sample lines");
        for (auto& column : rec.columns) {
            if (!reader.nextDouble(column[static_cast<std::size_t>(m)])) {
                throw Error(path + ": the file ends inside its sample lines");
            }
        }
    }
    if (reader.nonFiniteCount() > 0) throw Error(reader.nonFiniteProblem(path));
    *style = formatSyntheticRecord(rec, SampleLineStyle::Converter) == text
                 ? SampleLineStyle::Converter
                 : SampleLineStyle::Modelling;
    return rec;
}

struct RecordFile {
    SyntheticRecord record;
    SampleLineStyle style = SampleLineStyle::Modelling;
};

const char* styleName(SampleLineStyle s) {
    return s == SampleLineStyle::Converter ? "converter" : "modelling";
}
SampleLineStyle styleNamed(const std::string& s) {
    if (s == "modelling") return SampleLineStyle::Modelling;
    if (s == "converter") return SampleLineStyle::Converter;
    throw py::value_error("style: expected 'modelling' or 'converter', got '" + s + "'");
}

// The synthetic sounding file B.inp.
struct SoundingFile {
    std::string line1, line2;
    int loopType = 1;
    std::vector<SoundingFileRow> rows;
};

SoundingFile parseSoundingFile(const std::string& text, const std::string& path) {
    TokenReader reader(text);
    SoundingFile f;
    std::string heading;
    if (!reader.readLine(f.line1) || !reader.readLine(f.line2) || !reader.readLine(heading)) {
        throw Error(path + ": the file ends before its table");
    }
    long loopType = 0, count = 0;
    double limit = 0;
    if (!reader.nextLong(loopType) || !reader.nextLong(count) || !reader.nextDouble(limit)) {
        throw Error(path + ": the file ends before its table");
    }
    if (count < 0 || count > kMaxRecordNumber) {
        throw Error(path + ": " + std::to_string(count) + " rows, more than the " +
                    std::to_string(kMaxRecordNumber) + " pulse moments a sounding holds");
    }
    f.loopType = static_cast<int>(loopType);
    std::string zeroRow;
    reader.readLine(zeroRow);  // the rest of the count line
    if (!reader.readLine(zeroRow)) throw Error(path + ": the file ends before its table");
    for (long k = 0; k < count; ++k) {
        std::array<double, 8> v{};
        for (double& x : v) {
            if (!reader.nextDouble(x)) throw Error(path + ": the file ends inside row " + std::to_string(k + 1));
        }
        f.rows.push_back({truncToInt(v[0]), v[1], v[2], truncToInt(v[3]), v[6], v[7]});
    }
    if (reader.nonFiniteCount() > 0) throw Error(reader.nonFiniteProblem(path));
    return f;
}

std::string soundingFileText(const SoundingFile& f) {
    return formatSyntheticSounding(f.line1, f.line2, f.loopType, f.rows);
}

}  // namespace

void bindSoundings(py::module_& m) {
    py::class_<Record>(m, "Record", "One record of a QUARN sounding, as the processing reads it.")
        .def_property_readonly("number", [](const Record& r) { return r.raw.recordNumber; })
        .def_property_readonly("path", [](const Record& r) { return r.path; })
        .def_property_readonly("f0", [](const Record& r) { return r.raw.f0; }, "reference frequency, Hz")
        .def_property_readonly("loop_type", [](const Record& r) { return r.raw.loopType; })
        .def_property_readonly("phase_offsets", [](const Record& r) {
            return py::make_tuple(r.raw.phaseOffset1, r.raw.phaseOffset2);
        }, "degrees")
        .def_property_readonly("header", [](const Record& r) { return headerArray(r.raw.header); },
                               "the eleven integers of line 2")
        .def_property_readonly("q1", [](const Record& r) { return r.raw.q1; }, "A-ms")
        .def_property_readonly("q2", [](const Record& r) { return r.raw.q2; }, "A-ms")
        .def_property_readonly("sample_lines", [](const Record& r) { return r.raw.sampleLines; })
        .def_property_readonly("truncated", [](const Record& r) { return r.raw.truncated; })
        .def_property_readonly("signals", [](const Record& r) {
            const std::size_t rows = r.raw.columns[0].size();
            py::array_t<std::complex<double>> out({py::ssize_t(4), static_cast<py::ssize_t>(rows)});
            for (std::size_t s = 0; s < 4; ++s)
                for (std::size_t i = 0; i < rows; ++i)
                    out.mutable_at(s, i) = {r.raw.columns[2 * s][i], r.raw.columns[2 * s + 1][i]};
            return out;
        }, "(4, rows) complex nV: noise, FID1, FID2, spin echo; row 0 is the unused first sample line");

    py::class_<DataSet>(m, "DataSet", "A QUARN sounding: the sounding file and its record files.")
        .def_property_readonly("path", [](const DataSet& d) { return d.paths.soundingPath; })
        .def_property_readonly("base_path", [](const DataSet& d) { return d.paths.basePath; })
        .def_property_readonly("format", [](const DataSet& d) { return formatName(d.scan.format); },
                               "'dotted', 'legacy' or 'dotzero'")
        .def_property_readonly("f0", [](const DataSet& d) { return d.scan.f0; })
        .def_property_readonly("dt", [](const DataSet& d) { return sampleIntervalMs(d.scan.f0); },
                               "sample interval, ms")
        .def_property_readonly("header", [](const DataSet& d) { return headerArray(d.scan.header); })
        .def_property_readonly("current_calibrated", [](const DataSet& d) { return d.scan.currentCalibrated; })
        .def_property_readonly("window_samples", [](const DataSet& d) { return d.windowSamples; })
        .def_property_readonly("records", [](const DataSet& d) { return d.records; })
        .def_property_readonly("warnings", [](const DataSet& d) { return d.warnings; })
        .def_property_readonly("q1", [](const DataSet& d) {
            std::vector<double> q;
            for (const Record& r : d.records) q.push_back(r.raw.q1);
            return copyOf(q.data(), {static_cast<py::ssize_t>(q.size())});
        });
    m.def("read_sounding", &readDataSet, py::arg("path"), py::arg("window_ms") = 200,
          "Reads a QUARN sounding (its \".inp\" file and the records beside it); the window "
          "(ms) sizes the sample tables as the processing does.");

    py::class_<RecordFile>(m, "SyntheticRecord", R"(A synthetic record file (B.01, B.02, ...).

columns: (12, rows) array: noise re, im, pulse-1 current re, im, FID1 re, im, pulse-2
current re, im, FID2 re, im, echo re, im. style: 'modelling' (mrsmodel) or 'converter'
(hydconv), the spacing of the sample lines.)")
        .def(py::init<>())
        .def_property("frequency", [](const RecordFile& r) { return r.record.frequencyHz; },
                      [](RecordFile& r, double f) { r.record.frequencyHz = f; }, "Hz")
        .def_property("loop_type", [](const RecordFile& r) { return r.record.loopType; },
                      [](RecordFile& r, int t) { r.record.loopType = t; })
        .def_property("dt", [](const RecordFile& r) { return r.record.dtMs; },
                      [](RecordFile& r, double dt) { r.record.dtMs = dt; }, "ms, the time column's step")
        .def_property("header", [](py::object self) {
            return view<int>(self.cast<RecordFile&>().record.header.h.data(), {11}, self);
        }, [](RecordFile& r, const py::object& v) { assignArray(r.record.header.h, v, "header"); })
        .def_property("columns", [](const RecordFile& r) {
            const auto rows = static_cast<py::ssize_t>(r.record.sampleLines());
            py::array_t<double> out({py::ssize_t(kSyntheticColumns), rows});
            for (std::size_t c = 0; c < kSyntheticColumns; ++c)
                std::copy(r.record.columns[c].begin(), r.record.columns[c].end(),
                          out.mutable_data(static_cast<py::ssize_t>(c), 0));
            out.attr("flags").attr("writeable") = false;
            return out;
        }, [](RecordFile& r, const py::object& values) {
            auto a = shaped<double>(values, {kSyntheticColumns, -1}, "columns");
            requireFinite(a.data(), static_cast<std::size_t>(a.size()), "columns");
            r.record.resize(static_cast<int>(a.shape(1)));
            for (std::size_t c = 0; c < kSyntheticColumns; ++c)
                std::copy(a.data(static_cast<py::ssize_t>(c), 0),
                          a.data(static_cast<py::ssize_t>(c), 0) + a.shape(1), r.record.columns[c].begin());
        })
        .def_property("style", [](const RecordFile& r) { return styleName(r.style); },
                      [](RecordFile& r, const std::string& s) { r.style = styleNamed(s); })
        .def("text", [](const RecordFile& r) { return formatSyntheticRecord(r.record, r.style); })
        .def("write", [](const RecordFile& r, const std::filesystem::path& p) {
            writeText(p, formatSyntheticRecord(r.record, r.style));
        }, py::arg("path"));
    m.def("read_synthetic_record", [](const std::filesystem::path& p) {
        RecordFile r;
        const std::string text = readText(p);
        refuseBinary(text, p, "record file");
        r.record = parseSyntheticRecord(text, p.string(), &r.style);
        return r;
    }, py::arg("path"), "Reads a synthetic record file with all its columns.");

    py::class_<SoundingFile>(m, "SoundingFile", R"(The sounding file B.inp of a synthetic sounding.

line1, line2: its first two lines; loop_type; table: (n, 6) array of k, q (A-ms), e0 (nV),
t2, frequency (Hz), phase (degrees) per record.)")
        .def(py::init<>())
        .def_readwrite("line1", &SoundingFile::line1)
        .def_readwrite("line2", &SoundingFile::line2)
        .def_readwrite("loop_type", &SoundingFile::loopType)
        .def_property("table", [](const SoundingFile& f) {
            std::vector<double> v;
            for (const SoundingFileRow& r : f.rows) {
                v.insert(v.end(), {double(r.k), r.qAms, r.e0Nv, double(r.t2), r.frequencyHz, r.phaseDeg});
            }
            return copyOf(v.data(), {static_cast<py::ssize_t>(f.rows.size()), 6});
        }, [](SoundingFile& f, const py::object& values) {
            auto a = shaped<double>(values, {-1, 6}, "table");
            requireFinite(a.data(), static_cast<std::size_t>(a.size()), "table");
            if (a.shape(0) > kMaxRecordNumber) throw py::value_error("table: more than 40 rows");
            f.rows.clear();
            for (py::ssize_t k = 0; k < a.shape(0); ++k) {
                f.rows.push_back({truncToInt(a.at(k, 0)), a.at(k, 1), a.at(k, 2), truncToInt(a.at(k, 3)),
                                  a.at(k, 4), a.at(k, 5)});
            }
        })
        .def("text", &soundingFileText)
        .def("write", [](const SoundingFile& f, const std::filesystem::path& p) {
            writeText(p, soundingFileText(f));
        }, py::arg("path"));
    m.def("read_sounding_file", [](const std::filesystem::path& p) {
        const std::string text = readText(p);
        refuseBinary(text, p, "sounding file");
        return parseSoundingFile(text, p.string());
    }, py::arg("path"), "Reads the sounding file of a synthetic sounding.");
}

}  // namespace mrs::python
