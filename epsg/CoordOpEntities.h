/*
 * Models the ways coordinates are converted or transformed from one reference system to another. A
 * CoordOp refers to its method, its parameter values and, through steps, to further CoordOps. The
 * method lists the parameters it takes, and a value is tied to its parameter by parameter_code.
 * Integer codes stand beside shared pointers to the objects they name, so an operation can have
 * its codes filled in while its pointers are still null. The Impl overrides give the Entity base
 * its access to code, name, properties and copying.
 */
#pragma once
// Coordinate operations with their methods, parameters and parameter values.
#include <memory>
#include <string>
#include <vector>

#include "epsg/AreaEntities.h"
#include "epsg/Entity.h"
#include "epsg/UOM.h"

namespace Domain::EPSG {

// A forward declaration is enough because CoordOp holds the type only through shared_ptr. Code
// that dereferences source_crs or target_crs has to include epsg/CoordRefSys.h as well.
class CoordRefSys;

class CoordOpParm : public Entity {
public:
    CoordOpParm() : Entity(EntityType::CoordOpParm) {}

    bool IsLatitude() const;
    bool IsLongitude() const;
    bool IsEasting() const;
    bool IsNorthing() const;
    bool IsEvaluationPointOrdinate() const;
    // The value is a file reference, not a number.
    bool IsFileParameter() const;
    int GetDefaultUOMCode() const;
    // Fixed decimals to show the value with; 0 for none.
    int GetDisplayDecimals() const;
    // The class keyword in the parameter type declares CoordOpParmVal on the spot, since its
    // definition comes only further down.
    std::string FormatValue(const class CoordOpParmVal* value) const;

    int parameter_code = 0;
    std::string parameter_name;
    std::string description;
    bool param_sign_reversal = false;  // as in the method's parameter list it was read with

protected:
    int GetCodeImpl() const override { return parameter_code; }
    void SetCodeImpl(int code) override { parameter_code = code; }
    std::string GetNameImpl() const override { return parameter_name; }
    void SetNameImpl(const std::string& name) override { parameter_name = name; }
    // Adds nothing, so a parameter puts no lines of its own into a property listing.
    void AppendPropertiesImpl(std::vector<std::string>&, unsigned) const override {}
    void CopyFields(const Entity& other) override;
};

// Keyed by parameter code; its name is its operation's code. Neither can be set.
class CoordOpParmVal : public Entity {
public:
    CoordOpParmVal() : Entity(EntityType::CoordOpParmVal) {}

    std::string GetValueText() const;

    int parameter_code = 0;
    int coord_op_code = 0;
    int coord_op_method_code = 0;
    double parameter_value = 0;
    std::string param_value_file_ref;
    int uom_code = 0;
    bool param_sign_reversal = false;
    UOMPtr uom;

protected:
    // The code alone does not identify a value: two operations that use the same parameter have
    // values with equal codes. The name tells them apart, for example "1234" for a coord_op_code
    // of 1234.
    int GetCodeImpl() const override { return parameter_code; }
    void SetCodeImpl(int) override {}
    std::string GetNameImpl() const override { return std::to_string(coord_op_code); }
    void SetNameImpl(const std::string&) override {}
    void AppendPropertiesImpl(std::vector<std::string>&, unsigned) const override {}
    void CopyFields(const Entity& other) override;
};

class CoordOpMethod : public Entity {
public:
    CoordOpMethod() : Entity(EntityType::CoordOpMethod) {}

    bool IsBinGrid() const;

    int coord_op_method_code = 0;
    std::string coord_op_method_name;
    bool reverse_op = false;
    std::string formula;
    std::string example;
    std::vector<std::shared_ptr<CoordOpParm>> parameters;  // in sort order

protected:
    int GetCodeImpl() const override { return coord_op_method_code; }
    void SetCodeImpl(int code) override { coord_op_method_code = code; }
    std::string GetNameImpl() const override { return coord_op_method_name; }
    void SetNameImpl(const std::string& name) override { coord_op_method_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
};

class CoordOp : public Entity {
public:
    CoordOp() : Entity(EntityType::CoordOp) {}

    // Method 9659 overrules the type: an operation of type 0 with that method gives false here and
    // true in IsTransformation. A new CoordOp has type 0 and method 0, so it counts as a
    // conversion until its fields are set.
    bool IsConversion() const { return coord_op_type == 0 && coord_op_method_code != 9659; }
    // Geographic3D to 2D conversion (9659) counts as a transformation whatever its type.
    bool IsTransformation() const { return coord_op_type == 1 || coord_op_method_code == 9659; }
    // Looks at the type alone, so this does not exclude IsTransformation: type 2 with method 9659
    // satisfies both.
    bool IsConcatenated() const { return coord_op_type == 2; }
    // 0 all, 1 conversions, 2 transformations, 3 concatenated, 4 concatenated or transformation.
    bool MatchesTypeFilter(int filter) const;
    std::string GetScopeText() const;

    int coord_op_code = 0;
    std::string coord_op_name;
    int coord_op_type = 0;
    int source_crs_code = 0;
    int target_crs_code = 0;
    std::string coord_tfm_version;
    int coord_op_variant = 0;
    int area_of_use_code = 0;
    std::string coord_op_scope;
    double coord_op_accuracy = 0;
    int coord_op_method_code = 0;
    int uom_code_source_coord_diff = 0;
    int uom_code_target_coord_diff = 0;
    bool show_operation = true;
    // From here on come the objects behind the codes above. They start out null and are shared, so
    // one CRS, area or method can serve many operations, and a change to it shows in each of them.
    std::shared_ptr<CoordRefSys> source_crs;
    std::shared_ptr<CoordRefSys> target_crs;
    AreaPtr area;
    ExtentPtr extent;
    ScopePtr scope;
    std::shared_ptr<CoordOpMethod> method;
    UOMPtr uom_source_coord_diff;
    UOMPtr uom_target_coord_diff;
    std::vector<std::shared_ptr<CoordOp>> steps;                   // in path step order
    std::vector<std::shared_ptr<CoordOpParmVal>> parameter_values;  // in the method's parameter order

protected:
    int GetCodeImpl() const override { return coord_op_code; }
    void SetCodeImpl(int code) override { coord_op_code = code; }
    std::string GetNameImpl() const override { return coord_op_name; }
    void SetNameImpl(const std::string& name) override { coord_op_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
    void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const override;
    void ValidateImpl() override;
};

using CoordOpParmPtr = std::shared_ptr<CoordOpParm>;
using CoordOpParmValPtr = std::shared_ptr<CoordOpParmVal>;
using CoordOpMethodPtr = std::shared_ptr<CoordOpMethod>;
using CoordOpPtr = std::shared_ptr<CoordOp>;

}  // namespace Domain::EPSG
