/*
 * Supplies the date notations to try on a text, as two ordered tables of string constants written
 * in the token language that DateForm compiles. A text goes through the first table from the top,
 * and moves on to the second only when nothing there reads it. Order is therefore part of the
 * behaviour: where two forms accept the same text with different meanings, the earlier one
 * decides. The two functions at the end expose the tables as read-only views and do no compiling
 * or matching themselves.
 */
#include "feed/date/date_forms.h"

namespace repowatch {

namespace {

// Tried first, in this order; the first form that reads the whole text gives the result.
constexpr const char* kFirstPass[] = {
    "{DD} {Mmm} {YY} {h}:{mm} {ZZZ}",  // 1
    "{DD} {Mmm} {YY} {h}:{mm} {±hhmm}",  // 2
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss}{TZD}",  // 3
    "{Www} {Mmm} {_D} {h}:{mm}:{ss} {ZZZ} {YYYY}",  // 4
    "{Www} {Mmm} {DD} {h}:{mm}:{ss} {±hhmm} {YYYY}",  // 5
    "{Wwww}, {DD}-{Mmm}-{YY} {h}:{mm}:{ss} {ZZZ}",  // 6
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 7
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 8
    "{Www} {Mmm} {_D} {h}:{mm}:{ss} {YYYY}",  // 9
    "{Www}, {Mmmm} {D} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 10
    "{Www}, {Mmm} {D} {YYYY} {h}:{mm}:{ss} -700",  // 11
    "{Www}, {Mmm} {D} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 12
    "{Www} {Mmm} {D} {h}:{mm} {YYYY}",  // 13
    "{Www} {Mmm} {DD}, {YYYY} {k}:{mm} {am}",  // 14
    "{Www} {Mmm} {DD} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 15
    "{Www} {Mmm} {DD} {YYYY} {h}:{mm}:{ss} GMT{±hhmm} ({ZZZ})",  // 16
    "{Wwww}, {Mmmm} {D}, {YYYY} {kk}:{mm} {AM}",  // 17
    "{Wwww}, {Mmmm} {D}, {YYYY}",  // 18
    "{Wwww}, {Mmmm} {DD}, {YYYY}",  // 19
    "{Wwww}, {D} {Mmmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 20
    "{Wwww}, {D} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 21
    "{Wwww}, {DD} {Mmmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 22
    "{Wwww}, {DD} {Mmmm} {YYYY} {h}:{mm}:{ss}",  // 23
    "{Www}, {D} {Mmmm} {YYYY}, {h}:{mm} {±hhmm}",  // 24
    "{Www}, {D} {Mmmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 25
    "{Www}, {D} {Mmmm} {YYYY}",  // 26
    "{Www}, {D} {Mmm} {YYYY} {k}:{mm}:{ss} {AM} {±hhmm}",  // 27
    "{Www}, {D} {Mmm} {YYYY} {h}:{m}:{s} {±hhmm} GMT",  // 28
    "{Www}, {D}, {Mmm} {YYYY} {h}:{m}",  // 29
    "{Www}, {D} {Mmm} {YYYY}, {h}:{mm} {±hhmm}",  // 30
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm} {±hhmm}",  // 31
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}:{ss} UT",  // 32
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm} {ZZZ}",  // 33
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}:{ss}{±hhmm}",  // 34
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}:{ss}{±hh:mm}",  // 35
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 36
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}:{ss}",  // 37
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}",  // 38
    "{Www},{D} {Mmm} {YYYY}",  // 39
    "{Www}, {D} {Mmm} {YYYY}",  // 40
    "{Www}, {D} {Mmm} {YY} {h}:{mm}:{ss} {±hhmm}",  // 41
    "{Www}, {YYYY}-{MM}-{DD} {h}:{mm}",  // 42
    "{Www}, {DD} {Mmmm} {YYYY}",  // 43
    "{Www}, {DD} {Mmm} {YYYY} {h} {±hhmm}",  // 44
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm} {±hhmm}",  // 45
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} Z",  // 46
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} UT",  // 47
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}{±hh:mm}",  // 48
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ} {±hhmm}",  // 49
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} GMT{±hhmm}",  // 50
    "{Www},{DD} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 51
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 52
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {±hh:mm}",  // 53
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} -{±hhmm}",  // 54
    "{Www} {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 55
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {±hh}",  // 56
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} 00",  // 57
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss}",  // 58
    "{Www}, {DD} {Mmm} {YYYY} {h}:{m}:{s} Z",  // 59
    "{Www}, {DD} {Mmm} {YYYY}",  // 60
    "{Mmmm} {D}, {YYYY} {k}:{mm} {AM}",  // 61
    "{Mmmm} {D}, {YYYY}, {k}:{mm} p.m.",  // 62
    "{Mmmm} {D}, {YYYY} {h}:{mm}:{ss}",  // 63
    "{Mmmm} {D}, {YYYY} {kk}:{mm} {AM}",  // 64
    "{Mmmm} {D}, {YYYY}",  // 65
    "{Mmmm} {DD}, {YYYY} {h}:{mm}",  // 66
    "{Mmmm} {DD}, {YYYY} {kk}:{mm} {AM}",  // 67
    "{Mmmm} {DD}, {YYYY}",  // 68
    "{Mmm} {D}, {YYYY} {k}:{mm}:{ss} {AM}",  // 69
    "{Mmm} {D}, {YYYY}",  // 70
    "{Mmm} {DD} {YYYY} {kk}:{mm}:{ss}{AM}",  // 71
    "{Mmm} {DD}, {YYYY}",  // 72
    "6/{M}/{D} {h}:{mm}",  // 73
    "6-{M}-{D} {h}:{mm}",  // 74
    "{D} {Mmmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 75
    "{D} {Mmmm} {YYYY}",  // 76
    "{D} {Mmm} {YYYY} {h}:{mm}:{ss} Z",  // 77
    "{D} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 78
    "{D} {Mmm} {YYYY}",  // 79
    "{D}.{M}.{YYYY} {h}:{mm}:{ss}",  // 80
    "{D}/{M}/{YYYY}",  // 81
    "{D}-{M}-{YYYY}",  // 82
    "{YYYY} {Mmmm} {DD}",  // 83
    "{YYYY}-{M}-{D}T{h}:{mm}:{ss}Z",  // 84
    "{YYYY}-{M}-{D} {h}:{mm}:{ss}",  // 85
    "{YYYY}-{M}-{D}",  // 86
    "{YYYY}-{M}-{DD}T{h}:{mm}:{ss}Z",  // 87
    "{YYYY}-{MM}-{DD}T{h}:{mm}Z",  // 88
    "{YYYY}-{MM}-{DD}T{h}:{mm}{±hh:mm}",  // 89
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss}Z",  // 90
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss}{±hh:mm:ss}",  // 91
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss}:{±hhmm}",  // 92
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss}{±hhmm}",  // 93
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss}{±hh:mm}",  // 94
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss} {±hhmm}",  // 95
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss}:00",  // 96
    "{YYYY}-{MM}-{DD}T{h}:{mm}:{ss}",  // 97
    "{YYYY}-{MM}-{DD} at {h}:{mm}:{ss}",  // 98
    "{YYYY}-{MM}-{DD} {h}:{mm}:{ss}Z",  // 99
    "{YYYY}-{MM}-{DD} {h}:{mm}:{ss}{±hhmm}",  // 100
    "{YYYY}-{MM}-{DD} {h}:{mm}:{ss}{±hh:mm}",  // 101
    "{YYYY}-{MM}-{DD} {h}:{mm}:{ss} {±hhmm}",  // 102
    "{YYYY}-{MM}-{DD} {h}:{mm}",  // 103
    "{YYYY}-{MM}-{DD} 00:00:00{.f} {h}:{mm}:{ss}{.f} {±hhmm}",  // 104
    "{YYYY}/{MM}/{DD}",  // 105
    "{YYYY}-{MM}-{DD}",  // 106
    "{h}:{mm} {DD}.{MM}.{YYYY} {±hhmm}",  // 107
    "{M}/{D}/{YYYY} {k}:{mm}:{ss} {AM}",  // 108
    "{M}/{D}/{YYYY}",  // 109
    "{YY}/{M}/{D} {h}:{mm}",  // 110
    "{YY}-{M}-{D} {h}:{mm}",  // 111
    "{DD} {Wwww}, {Mmm} {YYYY} {h}:{mm}",  // 112
    "{DD} {Mmm} {YYYY} {h}:{mm}:{ss} UT",  // 113
    "{DD} {Mmm} {YYYY} {h}:{mm}:{ss} {±hhmm}",  // 114
    "{DD} {Mmm} {YYYY} {h}:{mm}:{ss}",  // 115
    "{DD} {Mmm} {YYYY}",  // 116
    "{DD}.{MM}.{YYYY} {h}:{mm}:{ss}",  // 117
    "{DD}/{MM}/{YYYY} {h}:{mm}:{ss}",  // 118
    "{DD}.{MM}.{YYYY} {h}:{mm}",  // 119
    "{DD}/{MM}/{YYYY} - {h}:{mm}",  // 120
    "{DD}.{MM}.{YYYY} {±hhmm}",  // 121
    "{DD}/{MM}/{YYYY}",  // 122
    "{DD}-{MM}-{YYYY}",  // 123
    "{MM}/{DD}/{YYYY} {k}:{mm} {AM}",  // 124
    "{MM}/{DD}/{YYYY} - {h}:{mm}",  // 125
    "{MM}/{DD}/{YYYY}",  // 126
    "{MM}-{DD}-{YYYY}",  // 127
};

// Tried when no form above reads the text. Each has a zone abbreviation, which may then be
// settled by the time-zone database zone of that name.
constexpr const char* kNamedZonePass[] = {
    "{Www}, {Mmmm} {DD}, {YYYY}, {h}:{mm}:{ss} {ZZZ}",  // 1
    "{Www}, {Mmmm} {DD}, {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 2
    "{Www}, {Mmm} {D}, {YYYY} {h}:{mm} {ZZZ}",  // 3
    "{Www}, {Mmm} {D} {YYYY} {h}:{mm} {ZZZ}",  // 4
    "{Www}, {Mmm} {D}, {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 5
    "{Www} {Mmm} {D} {h}:{mm}:{ss} {YYYY} {ZZZ}",  // 6
    "{Www}, {Mmm} {DD},{YYYY} {h}:{mm}:{ss} {ZZZ}",  // 7
    "{Wwww}, {Mmmm} {D}, {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 8
    "{Wwww}, {D} {Mmmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 9
    "{Wwww}, {D} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 10
    "{Wwww}, {DD} {Mmmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 11
    "{Www}, {D} {Mmmm} {YYYY} {h}:{mm} {ZZZ}",  // 12
    "{Www}, {D} {Mmmm} {YYYY}, {h}:{mm}:{ss} {ZZZ}",  // 13
    "{Www}, {D} {Mmmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 14
    "{Www}, {D} {Mmm} {YYYY} {h}:{m}:{s} {ZZZ}",  // 15
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm} {ZZZ}",  // 16
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}:{ss}{ZZZ}",  // 17
    "{Www}, {D} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 18
    "{Www} {D} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 19
    "mon,{D} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 20
    "{Www}, {D} {Mmm} {h}:{mm}:{ss} {ZZZ}",  // 21
    "{Www}, {D} {Mmm} {YY} {h}:{mm}:{ss} {ZZZ}",  // 22
    "{Www},{DD} {Mmmm} {YYYY} {M}{m}:{mm}:{ss} {ZZZ}",  // 23
    "{Www}, {DD} {Mmm} {YYYY} {k}:{mm}:{ss} {AM} {ZZZ}",  // 24
    "{Www},{DD} {Mmm} {YYYY} {h}:{mm} {ZZZ}",  // 25
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm} {ZZZ}",  // 26
    "{Www}, {DD} {Mmm} {YYYY}, {h}:{mm}:{ss} {ZZZ}",  // 27
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss}{ZZZ}",  // 28
    "{Www}, {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 29
    "{Www} , {DD} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 30
    "{Www}, {DD} {Mmm} {YY} {h}:{mm}:{ss} {ZZZ}",  // 31
    "{Mmmm} {D}, {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 32
    "{Mmmm} {DD}, {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 33
    "{Mmm} {D}, {YYYY} {k}:{mm}:{ss} {AM} {ZZZ}",  // 34
    "{Mmm} {D}, {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 35
    "{D} {Mmmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 36
    "{D} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 37
    "{YYYY}-{MM}-{DD} {h}:{mm}:{ss} {ZZZ}",  // 38
    "{M}/{D}/{YYYY} {k}:{mm}:{ss} {AM} {ZZZ}",  // 39
    "{M}/{D}/{YYYY} {h}:{mm}:{ss} {ZZZ}",  // 40
    "{DD} {Mmm} {YYYY} {h}:{mm} {ZZZ}",  // 41
    "{DD} {Mmm} {YYYY} {h}:{mm}:{ss} {ZZZ}",  // 42
    "{DD}/{MM}/{YYYY} {h}:{mm} {ZZZ}",  // 43
    "{DD}-{MM}-{YYYY} {h}:{mm}:{ss} {ZZZ}",  // 44
    "{MM}/{DD}/{YYYY} {h}:{mm}:{ss} {ZZZ}",  // 45
};

}  // namespace

// Callers must keep the order of this view. "3/4/2024" fits both {D}/{M}/{YYYY} (81) and
// {M}/{D}/{YYYY} (109), and becomes 3 April because 81 comes first; "04/25/2024" fails at 81, as
// 25 is no month, and reaches 109 as 25 April. Swapping the two would change the first result
// without any error. The view refers to an array with static storage, so it can be kept for the
// whole run, and its length follows the table when a form is added. The numbers beside the forms
// count from 1, the span's indexes from 0.
std::span<const char* const> FirstPassForms() { return kFirstPass; }

// Meant for texts the first table leaves unread: "Tue, 2 Jan 2024 07:05 EST" finds no form there
// and is read here by form 16. Order and shape matter in this table too. "03/04/2024 7:05:09 EST"
// is read month first by form 40, as 4 March, while "03/04/2024 7:05 EST" lacks the seconds 40
// needs and is read day first by form 43, as 3 April. Form 21 has no year field, so its result
// keeps the default year 0, which users of the fields have to expect. The view's lifetime is that
// of the static array.
std::span<const char* const> NamedZonePassForms() { return kNamedZonePass; }

}  // namespace repowatch
