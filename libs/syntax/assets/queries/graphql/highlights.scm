; GraphQL documents and schemas, for the published grammar's node names.

(comment) @comment
(Description (StringValue) @comment.doc)
(StringValue) @string
(IntValue) @number
(FloatValue) @number
(BooleanValue) @boolean
(NullValue) @constant
(EnumValue (Name) @variant)
(DirectiveLocation) @constant

(Variable) @variable.special
(Directive "@" @attribute (Name) @attribute)
(DirectiveDefinition "@" @attribute (Name) @attribute)

(NamedType (Name) @type)
(ScalarTypeDefinition (Name) @type)
(ObjectTypeDefinition (Name) @type)
(InterfaceTypeDefinition (Name) @type)
(UnionTypeDefinition (Name) @type)
(EnumTypeDefinition (Name) @type)
(InputObjectTypeDefinition (Name) @type)

(OperationDefinition (Name) @function)
(FragmentName (Name) @function)
(Alias (Name) @label)
(Field (Name) @property)
(FieldDefinition (Name) @property)
(ObjectField (Name) @property)
(Argument (Name) @variable)
(InputValueDefinition (Name) @variable)

[
  "query"
  "mutation"
  "subscription"
  "fragment"
  "on"
  "schema"
  "extend"
  "scalar"
  "type"
  "interface"
  "union"
  "enum"
  "input"
  "implements"
  "directive"
] @keyword

["{" "}" "(" ")" "[" "]"] @punctuation.bracket
[":" "="] @punctuation.delimiter
["!" "|" "&" "..."] @operator
