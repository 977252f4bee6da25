#pragma once
// A filter class as a configuration may name it: how to make an instance and
// the fixed list of methods a configuration may call on it, each with the
// one type of argument it takes. Nothing outside the list is ever called.
//
//   PixFilterClass::of<PixSaturationFilter>("PixSaturationFilter")
//       .setter("setSaturation:", &PixSaturationFilter::setSaturation)
//
// Setter names end in ":" and take one argument; plain method names take
// none. Integer setters take a number that must be whole and in range.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pix/PixFilterArgument.h"
#include "pix/PixOutput.h"
#include "platform/core/Assert.h"

namespace pix {

class PixFilterClass {
 public:
  enum class ArgumentKind { None, Float, Integer, Unsigned, Point, String, Numbers, Points };
  struct Method {
    ArgumentKind kind = ArgumentKind::None;
    // Called with an argument of the kind above (integers arrive as floats,
    // already checked).
    std::function<void(PixOutput& filter, const PixFilterArgument& argument)> call;
  };
  using Factory = std::function<std::shared_ptr<PixOutput>()>;

  PixFilterClass(std::string name, Factory factory);

  template <typename Filter>
  static PixFilterClass of(std::string name) {
    return PixFilterClass(std::move(name), [] { return std::shared_ptr<PixOutput>(std::make_shared<Filter>()); });
  }

  template <typename Filter>
  PixFilterClass& setter(const std::string& name, void (Filter::*m)(float)) {
    return add<Filter>(name, ArgumentKind::Float, [m](Filter& f, const PixFilterArgument& a) { (f.*m)(std::get<float>(a)); });
  }
  template <typename Filter>
  PixFilterClass& setter(const std::string& name, void (Filter::*m)(int)) {
    return add<Filter>(name, ArgumentKind::Integer,
               [m](Filter& f, const PixFilterArgument& a) { (f.*m)(static_cast<int>(std::get<float>(a))); });
  }
  template <typename Filter>
  PixFilterClass& setter(const std::string& name, void (Filter::*m)(unsigned)) {
    return add<Filter>(name, ArgumentKind::Unsigned,
               [m](Filter& f, const PixFilterArgument& a) { (f.*m)(static_cast<unsigned>(std::get<float>(a))); });
  }
  template <typename Filter>
  PixFilterClass& setter(const std::string& name, void (Filter::*m)(PixPoint)) {
    return add<Filter>(name, ArgumentKind::Point, [m](Filter& f, const PixFilterArgument& a) { (f.*m)(std::get<PixPoint>(a)); });
  }
  template <typename Filter>
  PixFilterClass& setter(const std::string& name, void (Filter::*m)(const std::string&)) {
    return add<Filter>(name, ArgumentKind::String,
               [m](Filter& f, const PixFilterArgument& a) { (f.*m)(std::get<std::string>(a)); });
  }
  template <typename Filter>
  PixFilterClass& setter(const std::string& name, void (Filter::*m)(const std::vector<float>&)) {
    return add<Filter>(name, ArgumentKind::Numbers,
               [m](Filter& f, const PixFilterArgument& a) { (f.*m)(std::get<std::vector<float>>(a)); });
  }
  template <typename Filter>
  PixFilterClass& setter(const std::string& name, void (Filter::*m)(const std::vector<PixPoint>&)) {
    return add<Filter>(name, ArgumentKind::Points,
               [m](Filter& f, const PixFilterArgument& a) { (f.*m)(std::get<std::vector<PixPoint>>(a)); });
  }
  template <typename Filter>
  PixFilterClass& method(const std::string& name, void (Filter::*m)()) {
    return add<Filter>(name, ArgumentKind::None, [m](Filter& f, const PixFilterArgument&) { (f.*m)(); });
  }
  // For tests and classes without a member to point at.
  PixFilterClass& addMethod(const std::string& name, Method method);

  const std::string& name() const { return name_; }
  std::shared_ptr<PixOutput> make() const { return factory_(); }
  // The method of that name, or null when the class offers none.
  const Method* methodNamed(const std::string& name) const;
  std::vector<std::string> methodNames() const;

 private:
  template <typename Filter, typename Call>
  PixFilterClass& add(const std::string& name, ArgumentKind kind, Call call) {
    return addMethod(name, Method{kind, [call](PixOutput& output, const PixFilterArgument& argument) {
                                    auto* filter = dynamic_cast<Filter*>(&output);
                                    VX_ASSERT(filter, "PixFilterClass: method called on a filter of another class");
                                    call(*filter, argument);
                                  }});
  }

  std::string name_;
  Factory factory_;
  std::map<std::string, Method> methods_;
};

}  // namespace pix
