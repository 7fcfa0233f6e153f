// The late-binding dispatcher over a ClassInfo.
//
// This is what IDispatch::GetIDsOfNames and IDispatch::Invoke do, written
// once for every platform: the Linux API (quillmere/Automation.h) and the
// Windows server both call these two functions.
//
// Invoke, step by step:
//  1. the DISPID names a member, else DISP_E_MEMBERNOTFOUND;
//  2. the requested kind selects one of its slots, else DISP_E_MEMBERNOTFOUND;
//  3. the arguments are matched to the parameters, positional ones first,
//     then named ones by parameter index: too many give
//     DISP_E_BADPARAMCOUNT, a named index outside the list (a negative
//     one too, such as DISPID_UNKNOWN for a misspelt name) or given twice
//     DISP_E_PARAMNOTFOUND; a let or set takes its value as the last
//     positional argument;
//  4. an omitted parameter (absent, or passed as missing) receives its
//     default, or stays missing when it has none; a required one gives
//     DISP_E_PARAMNOTOPTIONAL;
//  5. each argument is copied and converted to its parameter's type by the
//     standard conversions (an object first yields its default value, as
//     VariantChangeType does); overflow gives DISP_E_OVERFLOW, any other
//     failure DISP_E_TYPEMISMATCH, both with the argument's position;
//     object parameters take nothing or an object of the parameter's class;
//  6. the member runs; an Error it raises becomes DISP_E_EXCEPTION with the
//     error as exception information (its number in HRESULT form), and no
//     result.
// The caller's variables are only read: conversions work on copies.
#pragma once

#include <span>

#include "automation/ClassInfo.h"
#include "quillmere/Automation.h"

namespace quillmere::automation {

std::int32_t lookupNames(const ClassInfo& info, std::span<const TextView> names,
                         std::span<DispId> ids) noexcept;

InvokeResult dispatch(const ClassInfo& info, Object& self, DispId id, InvokeKind kind,
                      std::span<const Argument> args);

// The conversion of step 5, for one value; raises Error (6, 13, 94) when the
// value does not convert.
Variant convertTo(const Variant& value, ValueType type, const ClassInfo* objectClass);

// An Error as the exception information of a failed invocation.
ExceptionInfo exceptionInfoOf(const Error& error);

}  // namespace quillmere::automation
