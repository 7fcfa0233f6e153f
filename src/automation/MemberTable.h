// The vocabulary in which the member tables are written.
//
// A table row names the C++ members it runs as template arguments; the
// thunk of each slot is generated from the member's signature, so a row says
// only what a client sees (name, DISPID, kind, types, parameters) and the
// signature supplies how to call. Arguments reach a thunk already converted
// to the table's parameter types; the thunk turns each into the C++
// parameter type with the standard conversions (the identity when the two
// agree), and an optional argument without default, arriving missing, into
// the type's empty value (empty text, zero, nothing).
//
//   constexpr Param kSearchParams[] = {
//       required(u"strDrugID", ValueType::Text),
//       optional(u"strLocationID", ValueType::Text, DefaultValue::ofText(u"20"))};
//   constexpr Member kMembers[] = {
//       letGet<&Drug::setDrugName, &Drug::DrugName>(u"DrugName", 0x680300B9, ValueType::Text),
//       method<&Drug::SearchDrug>(u"SearchDrug", 0x600300E2, ValueType::Bool, kSearchParams)};
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "automation/ClassInfo.h"
#include "automation/Properties.h"
#include "quillmere/Convert.h"

namespace quillmere::automation {

// ---- parameters -------------------------------------------------------------

constexpr Param required(const char16_t* name, ValueType type, Passing passing = Passing::ByRef) {
  return Param{name, type, passing, Optionality::Required, {}};
}
constexpr Param optional(const char16_t* name, ValueType type, DefaultValue value,
                         Passing passing = Passing::ByRef) {
  return Param{name, type, passing, Optionality::WithDefault, value};
}
constexpr Param optionalWithoutDefault(const char16_t* name, ValueType type,
                                       Passing passing = Passing::ByRef) {
  return Param{name, type, passing, Optionality::WithoutDefault, {}};
}

// ---- thunks -----------------------------------------------------------------

namespace detail {

template <class T>
struct ArgAs;
template <>
struct ArgAs<Text> {
  static Text from(const Variant& v) { return v.isMissing() ? Text() : toText(v); }
};
template <>
struct ArgAs<std::int16_t> {
  static std::int16_t from(const Variant& v) { return v.isMissing() ? std::int16_t{0} : toInt16(v); }
};
template <>
struct ArgAs<std::int32_t> {
  static std::int32_t from(const Variant& v) { return v.isMissing() ? 0 : toInt32(v); }
};
template <>
struct ArgAs<double> {
  static double from(const Variant& v) { return v.isMissing() ? 0.0 : toDouble(v); }
};
template <>
struct ArgAs<bool> {
  static bool from(const Variant& v) { return v.isMissing() ? false : toBool(v); }
};
template <>
struct ArgAs<Variant> {
  static const Variant& from(const Variant& v) { return v; }
};
template <class T>
struct ArgAs<RefPtr<T>> {
  static RefPtr<T> from(const Variant& v) {
    return v.type() == VarType::Object ? refCast<T>(v.object()) : RefPtr<T>();
  }
};

template <class F>
struct MemberFn;
template <class R, class C, class... A>
struct MemberFn<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<std::decay_t<A>...>;
};
template <class R, class C, class... A>
struct MemberFn<R (C::*)(A...) noexcept> : MemberFn<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MemberFn<R (C::*)(A...) const noexcept> : MemberFn<R (C::*)(A...)> {};
// A free function taking the object first: members that a class's own
// interface does not have (the result set's Fields).
template <class R, class C, class... A>
struct MemberFn<R (*)(C&, A...)> : MemberFn<R (C::*)(A...)> {};

template <auto Fn>
constexpr std::int16_t arityOf = std::tuple_size_v<typename MemberFn<decltype(Fn)>::Args>;

template <auto Fn>
Variant callMember(Object& self, std::span<const Variant> args) {
  using F = MemberFn<decltype(Fn)>;
  using Args = typename F::Args;
  auto& object = static_cast<typename F::Class&>(self);
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> Variant {
    if constexpr (std::is_void_v<typename F::Result>) {
      std::invoke(Fn, object, ArgAs<std::tuple_element_t<I, Args>>::from(args[I])...);
      return Variant();
    } else {
      return Variant(std::invoke(Fn, object, ArgAs<std::tuple_element_t<I, Args>>::from(args[I])...));
    }
  }(std::make_index_sequence<std::tuple_size_v<Args>>{});
}

template <auto Fn>
constexpr Slot slot(InvokeKind kind) {
  return Slot{kind, &callMember<Fn>, arityOf<Fn>};
}

}  // namespace detail

// ---- rows -------------------------------------------------------------------

template <auto Fn>
constexpr Member method(const char16_t* name, DispId id, ValueType result,
                        std::span<const Param> params = {}, const ClassInfo* resultClass = nullptr) {
  return Member{name, id, result, resultClass, params,
                {detail::slot<Fn>(InvokeKind::Method), {}}, 1};
}

// A value property whose put slot comes first ("let, get").
template <auto Let, auto Get>
constexpr Member letGet(const char16_t* name, DispId id, ValueType type) {
  return Member{name, id, type, nullptr, {},
                {detail::slot<Let>(InvokeKind::PropertyLet), detail::slot<Get>(InvokeKind::PropertyGet)},
                2};
}

// A value property whose get slot comes first ("get, let").
template <auto Get, auto Let>
constexpr Member getLet(const char16_t* name, DispId id, ValueType type) {
  return Member{name, id, type, nullptr, {},
                {detail::slot<Get>(InvokeKind::PropertyGet), detail::slot<Let>(InvokeKind::PropertyLet)},
                2};
}

// An object property holding a reference to an object of one class.
template <auto Get, auto Set>
constexpr Member getSet(const char16_t* name, DispId id, const ClassInfo& objectClass) {
  return Member{name, id, ValueType::Object, &objectClass, {},
                {detail::slot<Get>(InvokeKind::PropertyGet), detail::slot<Set>(InvokeKind::PropertySet)},
                2};
}

// A read-only property, possibly with parameters (a collection's Item).
template <auto Get>
constexpr Member getOnly(const char16_t* name, DispId id, ValueType type,
                         std::span<const Param> params = {}, const ClassInfo* objectClass = nullptr) {
  return Member{name, id, type, objectClass, params,
                {detail::slot<Get>(InvokeKind::PropertyGet), {}}, 1};
}

// A stored value property of a class's member list (automation/Properties.h).
enum class SlotOrder : std::uint8_t { LetGet, GetLet };

template <SlotOrder Order, auto Get, auto Let>
constexpr Member valueProperty(const char16_t* name, DispId id, ValueType type) {
  if constexpr (Order == SlotOrder::LetGet)
    return letGet<Let, Get>(name, id, type);
  else
    return getLet<Get, Let>(name, id, type);
}

}  // namespace quillmere::automation

// The table rows of a class's member list, one expansion per entry kind.
#define QUILLMERE_VALUE_ROW(Owner, ...) \
  QUILLMERE_VALUE_ROW_(Owner, QUILLMERE_GETTER(__VA_ARGS__), __VA_ARGS__, )
#define QUILLMERE_VALUE_ROW_(Owner, Getter, Name, field, Type, Handler, Order, Id, ...)               \
  ::quillmere::automation::valueProperty<::quillmere::automation::SlotOrder::Order, &Owner::Getter, \
                                         &Owner::set##Name>(                                        \
      u"" #Name, Id, ::quillmere::automation::ValueType::Type),
#define QUILLMERE_CHILD_ROW(Owner, Name, field, Child, Handler, Id) \
  ::quillmere::automation::getSet<&Owner::Name, &Owner::set##Name>(u"" #Name, Id, k##Child##Class),
#define QUILLMERE_MEMBER_ROW(...) __VA_ARGS__,
